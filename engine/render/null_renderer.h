#pragma once
// NullRenderer: draws nothing and asks for no frames; counts the render slots it was called in.

#include "engine/render/renderer.h"

namespace kv {

class NullRenderer : public Renderer {
public:
    bool WantsFrames() const override { return false; }
    void Draw(const RenderFrame&) override { ++frames_; }
    uint64_t Frames() const { return frames_; }

private:
    uint64_t frames_ = 0;
};

}  // namespace kv
