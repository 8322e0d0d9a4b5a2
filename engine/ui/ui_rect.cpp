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

namespace {

// What placing a rect reads of each object above it, looked up once.
struct Level {
    const SceneObject* object;
    const Canvas* canvas;  // on this object itself
    const UiRect* rect;
};
constexpr int kDeepest = 32;

// The layout of one rect inside its parent's rect `p`: `inherited` is the product of the ancestors' scales
// below the canvas, `own` the rect's own scale.
ScreenRect Layout(const UiRect& r, const ScreenRect& p, float k, Vec2 inherited, Vec3 own) {
    const Vec2 span = p.Size();
    const Vec2 aMin = p.min + Vec2::Scale(span, r.anchorMin);
    const Vec2 aMax = p.min + Vec2::Scale(span, r.anchorMax);
    // The parent's rect is scaled already; sizes and offsets given in units scale with the ancestors.
    const Vec2 full = Vec2::Scale((aMax - aMin) + Vec2::Scale(r.size * k, inherited), {own.x, own.y});
    const Vec2 pivotPoint = aMin + Vec2::Scale(aMax - aMin, r.pivot) + Vec2::Scale(r.position * k, inherited);
    const Vec2 min = pivotPoint - Vec2::Scale(full, r.pivot);
    return {min, min + full};
}

}  // namespace

ScreenRect UiRect::GetScreenRect() const {
    // Each rect lies in its parent's, so one walk up the hierarchy and then the layouts from the outermost
    // rect down: the same sums, in the same order, as placing every rect inside its parent's placed one.
    Level up[kDeepest];
    int n = 0;
    for (const SceneObject* o = &Owner(); o; o = o->Parent()) {
        if (n == kDeepest) return GetScreenRectSlowly();
        up[n++] = {o, o->GetComponent<Canvas>(), nullptr};
    }
    up[0].rect = this;
    // The rects placed: this one and every parent with a rect, up to a screen-space canvas.
    int top = 0;
    while (!(up[top].canvas && up[top].canvas->mode == CanvasMode::ScreenSpace) && top + 1 < n) {
        const UiRect* parent = up[top + 1].object->GetComponent<UiRect>();
        if (!parent) break;
        up[++top].rect = parent;
    }
    const Vec2 screen = Viewport::CurrentScreenSize();
    ScreenRect placed{{0, 0}, screen};
    const Canvas* nearest = nullptr;  // the nearest canvas at or above the level placed
    float k = 1.0f;
    for (int i = n - 1; i > top; --i) {
        if (up[i].canvas) nearest = up[i].canvas;
    }
    for (int i = top; i >= 0; --i) {
        const Level& at = up[i];
        if (at.canvas) nearest = at.canvas;
        if (at.canvas && at.canvas->mode == CanvasMode::ScreenSpace) {
            placed = {{0, 0}, screen};
            continue;
        }
        k = nearest ? nearest->ScaleFactor() : 1.0f;
        Vec2 inherited{1, 1};
        for (int j = i + 1; j < n && !up[j].canvas; ++j) {
            const Vec3 l = up[j].object->Place().LocalScale();
            inherited = Vec2::Scale(inherited, {l.x, l.y});
        }
        const Vec3 own = at.canvas ? Vec3::One() : at.object->Place().LocalScale();
        placed = Layout(*at.rect, placed, k, inherited, own);
    }
    return placed;
}

// The same, one parent at a time; for hierarchies deeper than the walk above keeps.
ScreenRect UiRect::GetScreenRectSlowly() const {
    const SceneObject& o = Owner();
    Canvas* canvas = o.GetComponent<Canvas>();
    if (canvas && canvas->mode == CanvasMode::ScreenSpace) return {{0, 0}, Viewport::CurrentScreenSize()};
    const SceneObject* parentObj = o.Parent();
    const UiRect* parent = parentObj ? parentObj->GetComponent<UiRect>() : nullptr;
    ScreenRect p = parent ? parent->GetScreenRectSlowly() : ScreenRect{{0, 0}, Viewport::CurrentScreenSize()};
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

ScreenRect UiRect::LayoutIn(const ScreenRect& p, float k) const {
    const Vec3 own = Owner().GetComponent<Canvas>() ? Vec3::One() : Owner().Place().LocalScale();
    return Layout(*this, p, k, InheritedScale(), own);
}

ScreenRect UiRect::LayoutIn(const ScreenRect& p, float k, Vec2 inherited, Vec3 own) const {
    return Layout(*this, p, k, inherited, own);
}

}  // namespace kv
