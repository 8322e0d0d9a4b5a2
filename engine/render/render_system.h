#pragma once
// The render service: in the frame's render moment it gathers what the loaded scenes show (main camera,
// sun, mesh renderers, particles, interface) into a RenderFrame and hands it to the renderer. Until the
// app installs one, the renderer is a null renderer and nothing is gathered. Cameras, lights, mesh
// renderers and particle systems join it while they are enabled on active objects, as colliders join
// the physics world; each list is in creation order.
//
//   runtime.GetService<kv::RenderSystem>().SetRenderer(&glRenderer);

#include <vector>

#include "engine/core/runtime.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"

namespace kv {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;

class RenderSystem : public Subsystem {
public:
    explicit RenderSystem(Runtime& runtime);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    /// The enabled ones of the runtime, in creation order.
    const std::vector<Camera*>& Cameras() const { return cameras_; }
    const std::vector<Light*>& Lights() const { return lights_; }
    const std::vector<MeshRenderer*>& MeshRenderers() const { return meshRenderers_; }
    const std::vector<ParticleSystem*>& ParticleSystems() const { return particleSystems_; }

    // Registration: the components call these from OnEnable, OnDisable and their destructors.
    static void Join(Camera& c);
    static void Join(Light& c);
    static void Join(MeshRenderer& c);
    static void Join(ParticleSystem& c);
    static void Leave(Camera& c);
    static void Leave(Light& c);
    static void Leave(MeshRenderer& c);
    static void Leave(ParticleSystem& c);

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
    template <class T>
    std::vector<T*>& ListOf();
    template <class T>
    static void JoinList(T& c);
    template <class T>
    static void LeaveList(T& c);

    Runtime& runtime_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<MeshRenderer*> meshRenderers_;
    std::vector<ParticleSystem*> particleSystems_;
    NullRenderer null_;
    Renderer* renderer_ = &null_;
    RenderFrame frame_;
    uint64_t framesRendered_ = 0;
};

}  // namespace kv
