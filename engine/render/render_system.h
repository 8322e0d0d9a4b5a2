#pragma once
// The render service: in the frame's render slot it gathers what the loaded scenes show (main camera,
// sun, mesh renderers, particles, interface) into a RenderFrame and hands it to the renderer. Until the
// app installs one, the renderer is a null renderer and nothing is gathered.
//
//   runtime.GetService<kv::RenderSystem>().SetRenderer(&glRenderer);

#include "engine/core/runtime.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"

namespace kv {

class Camera;

class RenderSystem : public Subsystem {
public:
    explicit RenderSystem(Runtime& runtime);

    /// The renderer must outlive its use here; null goes back to the null renderer.
    void SetRenderer(Renderer* renderer) { renderer_ = renderer ? renderer : &null_; }
    Renderer& GetRenderer() const { return *renderer_; }

    void Render() override;
    /// Fills `out` from the loaded scenes as Render would (public for tests and tools).
    void BuildFrame(RenderFrame& out);
    /// The frame given to the renderer last (empty while the null renderer is installed).
    const RenderFrame& LastFrame() const { return frame_; }
    uint64_t FramesRendered() const { return framesRendered_; }

private:
    Runtime& runtime_;
    NullRenderer null_;
    Renderer* renderer_ = &null_;
    RenderFrame frame_;
    uint64_t framesRendered_ = 0;
};

}  // namespace kv
