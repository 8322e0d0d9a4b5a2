/*
 * Converts between screen pixels and a rect's layout: reading finds the pivot inside the rect's
 * screen rect, while placing subtracts the parent's corner and divides by the canvas scale.
 */
#include "game/libraries/utilities/screen_point.h"

#include "engine/core/scene_object.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"

namespace QuenlowGames::Utils {

namespace {
kv::ScreenRect ParentRect(const kv::UiRect& rect) {
    const kv::SceneObject* parent = rect.Owner().Parent();
    // A parent without a UiRect counts as the whole screen.
    const kv::UiRect* p = parent ? parent->GetComponent<kv::UiRect>() : nullptr;
    return p ? p->GetScreenRect() : kv::ScreenRect{{0, 0}, kv::Input::ScreenSize()};
}
}  // namespace

kv::Vec2 ScreenPoint::Of(const kv::UiRect& rect) {
    const kv::ScreenRect r = rect.GetScreenRect();
    return r.min + kv::Vec2::Scale(r.Size(), rect.pivot);
}

ScreenPoint::Frame ScreenPoint::FrameOf(const kv::UiRect& rect) {
    const kv::Canvas* canvas = rect.GetCanvas();
    const float k = canvas ? canvas->ScaleFactor() : 1.0f;
    return {ParentRect(rect), k};
}

void ScreenPoint::Place(kv::UiRect& rect, kv::Vec2 pixels) { Place(rect, pixels, FrameOf(rect)); }

void ScreenPoint::Place(kv::UiRect& rect, kv::Vec2 pixels, const Frame& frame) {
    rect.anchorMin = rect.anchorMax = {0, 0};
    // Pixels (300, 250) in a parent starting at (100, 50) at scale 2 give (100, 100); a scale not
    // above 0 gives the corner.
    rect.position = frame.k > 0 ? (pixels - frame.parent.min) * (1.0f / frame.k) : kv::Vec2{0, 0};
}

}  // namespace QuenlowGames::Utils
