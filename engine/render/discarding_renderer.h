#pragma once
// DiscardingRenderer: takes every frame and draws nothing. It stands for a window where the pixels do not
// matter (tests, the benchmarks' drawn fights): what exists only to be seen is worked out as in the game.

#include "engine/render/renderer.h"

namespace kv {

class DiscardingRenderer : public Renderer {
public:
    void Draw(const RenderFrame&) override {}
};

}  // namespace kv
