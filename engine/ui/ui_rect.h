#pragma once
// UiRect: a rectangle of the interface placed against its parent rectangle (or the canvas) by anchors,
// pivot, size and position. Sizes and positions are in interface units. The object's local scale (x, y)
// scales the rectangle about its pivot and everything inside it (a button popping in).

#include "engine/core/component.h"
#include "engine/math/screen_rect.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace kv {

class Canvas;

class UiRect : public Component {
    KV_COMPONENT(UiRect)
public:
    static void Describe(Schema<UiRect>& s);

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    /// Size beyond the anchored span (the whole size when both anchors are equal).
    Vec2 size{100, 100};
    /// The pivot's offset from the anchors' reference point.
    Vec2 position{0, 0};

    /// The rectangle in screen pixels from the bottom-left corner; for a canvas's own rect, the screen.
    ScreenRect GetScreenRect() const;
    /// The canvas this rect belongs to (the nearest one up the hierarchy), or null.
    Canvas* GetCanvas() const;
    /// This rect inside `parent` (already placed), `k` screen pixels per interface unit.
    ScreenRect LayoutIn(const ScreenRect& parent, float k) const;
    /// The same with InheritedScale and the object's own scale (one with a canvas on it) already known,
    /// for a walk down the hierarchy that keeps them.
    ScreenRect LayoutIn(const ScreenRect& parent, float k, Vec2 inherited, Vec3 own) const;
    /// The product of the local scales (x, y) of this object's ancestors below its canvas.
    Vec2 InheritedScale() const;
    /// InheritedScale times this object's own local scale.
    Vec2 TotalScale() const;

private:
    ScreenRect GetScreenRectSlowly() const;
};

}  // namespace kv
