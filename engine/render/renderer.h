#pragma once
// Renderer: the backend that draws a gathered frame. The OpenGL one draws into a window or off-screen;
// the null one draws nothing (tests, headless autoplay).

#include <cstdint>

#include "engine/render/render_frame.h"

namespace kv {

struct RenderStats {
    int drawCalls = 0;
    int meshes = 0;
    int triangles = 0;
    int particles = 0;
    int uiQuads = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    /// False: the render service skips gathering the scene (nothing would use it).
    virtual bool WantsFrames() const { return true; }
    /// Called in the frame's render slot, on the main thread.
    virtual void Draw(const RenderFrame& frame) = 0;
    /// Counts of the last Draw.
    virtual RenderStats Stats() const { return {}; }
};

}  // namespace kv
