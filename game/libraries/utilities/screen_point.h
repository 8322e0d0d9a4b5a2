#pragma once
// Screen pixels for interface elements: the design places labels, icons and markers at screen positions
// (pixels from the bottom-left corner), while a UiRect is laid out against its parent in interface units.

#include "engine/math/vec2.h"
#include "engine/ui/ui_rect.h"

namespace QuenlowGames::Utils {

class ScreenPoint {
public:
    /// Where the rect's pivot lies on the screen now, in pixels.
    static kv::Vec2 Of(const kv::UiRect& rect);
    /// Anchors the rect to its parent's bottom-left corner and puts its pivot at `pixels`.
    static void Place(kv::UiRect& rect, kv::Vec2 pixels);
    /// Where Place lays rects out: the rect's parent's screen rect and the canvas's units, which siblings
    /// placed together share.
    struct Frame {
        kv::ScreenRect parent;
        float k = 1;
    };
    static Frame FrameOf(const kv::UiRect& rect);
    /// Place, in a frame found once for all the siblings placed.
    static void Place(kv::UiRect& rect, kv::Vec2 pixels, const Frame& frame);
};

}  // namespace QuenlowGames::Utils
