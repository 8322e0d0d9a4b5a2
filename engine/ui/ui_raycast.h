#pragma once
// Pointer ray casts through the interface: which interface elements lie under a screen point.

#include <vector>

#include "engine/math/vec2.h"

namespace kv {

class UiGraphic;

class UiRaycast {
public:
    /// Elements that take touches (raycast targets) under the point, topmost first; screen-space
    /// canvases only, active and enabled elements only.
    static std::vector<UiGraphic*> RaycastAll(Vec2 screenPoint);
    static bool IsOverUi(Vec2 screenPoint);
};

}  // namespace kv
