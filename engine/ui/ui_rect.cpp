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
    float k = c ? c->ScaleFactor() : 1.0f;
    Vec2 span = p.Size();
    Vec2 aMin = p.min + Vec2::Scale(span, anchorMin);
    Vec2 aMax = p.min + Vec2::Scale(span, anchorMax);
    Vec2 full = (aMax - aMin) + size * k;
    Vec2 pivotPoint = aMin + Vec2::Scale(aMax - aMin, pivot) + position * k;
    Vec2 min = pivotPoint - Vec2::Scale(full, pivot);
    return {min, min + full};
}

}  // namespace kv
