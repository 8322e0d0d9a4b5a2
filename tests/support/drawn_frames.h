#pragma once
// Stands for a window while it lives: something draws the runtime's frames, so what exists only to be
// seen is computed, as in the game.

#include "engine/core/runtime.h"
#include "engine/render/render_system.h"
#include "engine/render/discarding_renderer.h"

namespace kv::test {

class DrawnFrames {
public:
    explicit DrawnFrames(Runtime& runtime) : render_(runtime.GetService<RenderSystem>()) { render_.SetRenderer(&renderer_); }
    ~DrawnFrames() { render_.SetRenderer(nullptr); }
    DrawnFrames(const DrawnFrames&) = delete;
    DrawnFrames& operator=(const DrawnFrames&) = delete;

private:
    RenderSystem& render_;
    DiscardingRenderer renderer_;
};

}  // namespace kv::test
