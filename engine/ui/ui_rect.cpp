/*
 * Computes where an interface rectangle lies on the screen. GetScreenRect climbs to a screen-space
 * canvas or the full screen, then LayoutIn places each rect inside its parent's result on the way
 * back down. Local scales come in through InheritedScale.
 */
#include "engine/ui/ui_rect.h"

#include "engine/core/scene_object.h"
#include "engine/core/viewport.h"
#include "engine/ui/canvas.h"

namespace kv {

void UiRect::Describe(Schema<UiRect>& s) {
    s.Field("anchorMin", &UiRect::anchorMin);
    s.Field("anchorMax", &UiRect::anchorMax);
    s.Field("pivot", &UiRect::pivot);
    s.Field("size", &UiRect::size);
    s.Field("position", &UiRect::position);
}

Canvas* UiRect::GetCanvas() const { return Owner().GetComponentInParent<Canvas>(); }

ScreenRect UiRect::GetScreenRect() const {
    const SceneObject& o = Owner();
    Canvas* canvas = o.GetComponent<Canvas>();
    if (canvas && canvas->mode == CanvasMode::ScreenSpace) return {{0, 0}, Viewport::CurrentScreenSize()};
    const SceneObject* parentObj = o.Parent();
    const UiRect* parent = parentObj ? parentObj->GetComponent<UiRect>() : nullptr;
    ScreenRect p = parent ? parent->GetScreenRect() : ScreenRect{{0, 0}, Viewport::CurrentScreenSize()};
    Canvas* c = GetCanvas();
    return LayoutIn(p, c ? c->ScaleFactor() : 1.0f);
}

Vec2 UiRect::InheritedScale() const {
    Vec2 s{1, 1};
    // Stops at the canvas's object, whose own scale is left out; ancestors scaled 2 and 0.5
    // multiply to 1.
    for (const SceneObject* o = Owner().Parent(); o && !o->GetComponent<Canvas>(); o = o->Parent()) {
        const Vec3 l = o->Place().LocalScale();
        s = Vec2::Scale(s, {l.x, l.y});
    }
    return s;
}

Vec2 UiRect::TotalScale() const {
    const Vec3 own = Owner().GetComponent<Canvas>() ? Vec3::One() : Owner().Place().LocalScale();
    return Vec2::Scale(InheritedScale(), {own.x, own.y});
}

// With a parent 1000 pixels wide, anchors and pivot at 0.5, size 100, k = 2 and an own scale of
// 0.5, the width is 200 * 0.5 = 100, from 450 to 550.
ScreenRect UiRect::LayoutIn(const ScreenRect& p, float k) const {
    const Vec2 inherited = InheritedScale();
    const Vec3 own = Owner().GetComponent<Canvas>() ? Vec3::One() : Owner().Place().LocalScale();
    const Vec2 span = p.Size();
    const Vec2 aMin = p.min + Vec2::Scale(span, anchorMin);
    const Vec2 aMax = p.min + Vec2::Scale(span, anchorMax);
    // The parent's rect is scaled already; sizes and offsets given in units scale with the ancestors.
    const Vec2 full = Vec2::Scale((aMax - aMin) + Vec2::Scale(size * k, inherited), {own.x, own.y});
    // The object's own scale is left out here, so the pivot stays put while the rect grows or
    // shrinks around it.
    const Vec2 pivotPoint = aMin + Vec2::Scale(aMax - aMin, pivot) + Vec2::Scale(position * k, inherited);
    const Vec2 min = pivotPoint - Vec2::Scale(full, pivot);
    return {min, min + full};
}

}  // namespace kv
