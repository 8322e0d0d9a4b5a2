#pragma once
// Viewport: the size of the screen the runtime is shown on, in pixels. Screen positions (pointer, interface,
// camera projections) are pixels from its bottom-left corner. The program's window sets it; tests and
// headless runs keep the portrait default.

#include "engine/math/vec2.h"

namespace kv {

class Viewport {
public:
    static constexpr Vec2 DefaultSize{540, 960};

    Vec2 ScreenSize() const { return size_; }
    void SetScreenSize(Vec2 size) { size_ = size; }
    /// The current runtime's screen size; the default without a runtime.
    static Vec2 CurrentScreenSize();

private:
    Vec2 size_ = DefaultSize;
};

}  // namespace kv
