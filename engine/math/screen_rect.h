#pragma once
// ScreenRect: an axis-aligned rectangle in screen pixels from the bottom-left corner.

#include "engine/math/vec2.h"

namespace kv {

struct ScreenRect {
    Vec2 min;
    Vec2 max;
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
};

}  // namespace kv
