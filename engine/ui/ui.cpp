// The interface components' behaviour: layout, ray casts, button states and clicks.

#include <algorithm>

#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_raycast.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"

namespace kv {

void Canvas::Describe(Schema<Canvas>& s) {
    s.Field("mode", &Canvas::mode);
    s.Field("referenceHeight", &Canvas::referenceHeight);
    s.Field("sortOrder", &Canvas::sortOrder);
}

// Height alone sets the scale: a screen 1920 pixels high with a referenceHeight of 960 gives 2.
// World-space canvases and a zero or negative reference height give 1, which also avoids dividing
// by zero.
float Canvas::ScaleFactor() const {
    if (mode == CanvasMode::WorldSpace || referenceHeight <= 0) return 1;
    return Input::ScreenSize().y / referenceHeight;
}

void UiRect::Describe(Schema<UiRect>& s) {
    s.Field("anchorMin", &UiRect::anchorMin);
    s.Field("anchorMax", &UiRect::anchorMax);
    s.Field("pivot", &UiRect::pivot);
    s.Field("size", &UiRect::size);
    s.Field("position", &UiRect::position);
}

Canvas* UiRect::GetCanvas() const { return Owner().GetComponentInParent<Canvas>(); }

// Recurses up through the parents' rects until it meets a screen-space canvas or a parent without
// a UiRect, both of which stand for the whole screen. The result is computed afresh on each call,
// so it follows changes to the screen or to an ancestor at once.
ScreenRect UiRect::GetScreenRect() const {
    const SceneObject& o = Owner();
    Canvas* canvas = o.GetComponent<Canvas>();
    if (canvas && canvas->mode == CanvasMode::ScreenSpace) return {{0, 0}, Input::ScreenSize()};
    const SceneObject* parentObj = o.Parent();
    const UiRect* parent = parentObj ? parentObj->GetComponent<UiRect>() : nullptr;
    ScreenRect p = parent ? parent->GetScreenRect() : ScreenRect{{0, 0}, Input::ScreenSize()};
    Canvas* c = GetCanvas();
    float k = c ? c->ScaleFactor() : 1.0f;
    Vec2 span = p.Size();
    Vec2 aMin = p.min + Vec2::Scale(span, anchorMin);
    Vec2 aMax = p.min + Vec2::Scale(span, anchorMax);
    // The size adds to the anchored span. With a parent 1000 pixels wide, k = 2 and both anchors
    // at 0.5, a size of 100 gives 200 pixels; with anchors 0 and 1, a size of -20 gives 960.
    Vec2 full = (aMax - aMin) + size * k;
    // The pivot picks the reference point between the anchors here and the point of the rect that
    // lands on it below. Continuing the 200-pixel case with pivot 0.5 and position 10: the point
    // is 500 + 20 = 520, so the rect runs from 420 to 620.
    Vec2 pivotPoint = aMin + Vec2::Scale(aMax - aMin, pivot) + position * k;
    Vec2 min = pivotPoint - Vec2::Scale(full, pivot);
    return {min, min + full};
}

UiRect* UiGraphic::Rect() const { return Owner().GetComponent<UiRect>(); }

void UiImage::Describe(Schema<UiImage>& s) {
    // The base adds the colour and raycastTarget fields, which would otherwise be missing from the
    // image's data.
    UiGraphic::Describe(s);
    s.Field("sprite", &UiImage::sprite);
    s.Field("shape", &UiImage::shape);
    s.Field("fillMethod", &UiImage::fillMethod);
    s.Field("fillAmount", &UiImage::fillAmount);
}

void UiText::Describe(Schema<UiText>& s) {
    UiGraphic::Describe(s);
    s.Field("text", &UiText::text);
    s.Field("fontSize", &UiText::fontSize);
    s.Field("alignment", &UiText::alignment);
    s.Field("bold", &UiText::bold);
}

void UiButton::Describe(Schema<UiButton>& s) {
    s.Field("targetImage", &UiButton::targetImage);
    s.Field("normalColor", &UiButton::normalColor);
    s.Field("pressedColor", &UiButton::pressedColor);
    s.Field("disabledColor", &UiButton::disabledColor);
    s.Field("interactable", &UiButton::interactable);
}

void UiButton::OnCreate() {
    // An authored image wins; the one on the same object is only a fallback, and without either
    // the button works but shows no state.
    if (!targetImage) targetImage = Owner().GetComponent<UiImage>();
    // Clicks need the interface service running in this runtime.
    if (Runtime* r = Owner().GetRuntime()) r->GetService<UiSystem>();
}

// Repaints because OnDisable clears the press without touching the image, which may still have the
// pressed colour.
void UiButton::OnEnable() { ShowState(); }
void UiButton::OnDisable() { pressed_ = false; }

void UiButton::SetInteractable(bool on) {
    interactable = on;
    // Drops the press too, so that enabling the button again does not show it as held.
    if (!on) pressed_ = false;
    ShowState();
}

void UiButton::SetPressed(bool pressed) {
    pressed_ = pressed;
    ShowState();
}

void UiButton::ShowState() {
    if (!targetImage) return;
    // Disabled takes precedence over pressed, and pressed over normal.
    targetImage->color = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void UiButton::Click() {
    std::string who = DebugName();
    Runtime::CallUnowned("click handler", who, [this] { onClick.Raise(); });
}

// --- ray casts --------------------------------------------------------------------------------------

std::vector<UiGraphic*> UiRaycast::RaycastAll(Vec2 point) {
    std::vector<UiGraphic*> hits;
    Runtime* r = Runtime::CurrentOrNull();
    if (!r) return hits;
    std::vector<Canvas*> canvases;
    for (Canvas* c : r->FindAll<Canvas>()) {
        // Root canvases only (as drawn): a canvas inside another is part of it.
        const SceneObject* parent = c->Owner().Parent();
        // The search starts at the parent so that the canvas does not find itself.
        bool nested = parent && parent->GetComponentInParent<Canvas>() != nullptr;
        if (c->IsActiveAndEnabled() && c->mode == CanvasMode::ScreenSpace && !nested) canvases.push_back(c);
    }
    // Top canvas first; within a canvas, what comes later in the hierarchy is drawn on top.
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder > b->sortOrder; });
    for (Canvas* c : canvases) {
        auto graphics = c->Owner().GetComponentsInChildren<UiGraphic>();
        // Walked backwards so that the element drawn last comes first; ButtonAt relies on the
        // front hit being the topmost.
        for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
            UiGraphic* g = *it;
            if (!g->raycastTarget || !g->IsActiveAndEnabled()) continue;
            UiRect* rect = g->Rect();
            // A graphic without a UiRect has no area and is never hit.
            if (rect && rect->GetScreenRect().Contains(point)) hits.push_back(g);
        }
    }
    return hits;
}

bool UiRaycast::IsOverUi(Vec2 point) { return !RaycastAll(point).empty(); }

// --- the service ------------------------------------------------------------------------------------

UiSystem::UiSystem(Runtime& runtime) {
    runtime.GetService<InputSystem>();  // made first, so the pointer is sampled before this service reads it
}

// Returns null when the topmost hit has no button on or above it, even if a button lies further
// down: an image in front blocks it.
UiButton* UiSystem::ButtonAt(Vec2 point) {
    auto hits = UiRaycast::RaycastAll(point);
    if (hits.empty()) return nullptr;
    // The topmost target decides; a button above it in the hierarchy takes its touch.
    return hits.front()->Owner().GetComponentInParent<UiButton>();
}

void UiSystem::SampleInput() {
    const InputSystem& in = Input::System();
    // Press is handled before release, so a tap that starts and ends within one frame still
    // clicks.
    if (in.PointerPressedThisFrame()) {
        UiButton* b = ButtonAt(in.PointerPosition());
        if (b && b->Interactable() && b->IsActiveAndEnabled()) {
            pressed_ = b;
            b->SetPressed(true);
        }
    }
    // Reached for any release while a button is held, so dragging off it ends the press without a
    // click.
    if (in.PointerReleasedThisFrame() && pressed_) {
        UiButton* b = pressed_.Get();
        // Cleared before the click runs, so that handlers do not run with the old press still
        // recorded here.
        pressed_ = nullptr;
        b->SetPressed(false);
        // The button is tested again because it may have been disabled or covered since the press.
        if (b->Interactable() && b->IsActiveAndEnabled() && ButtonAt(in.PointerPosition()) == b) b->Click();
    }
}

}  // namespace kv
