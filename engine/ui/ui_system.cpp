/*
 * Each frame runs in order: note the topmost target under the first new touch, press a button if
 * none is held, then see whether the holding finger has lifted. Press and click both resolve their
 * button through ButtonAt, so they agree on what covers a point.
 */
#include "engine/ui/ui_system.h"

#include "engine/input/input_system.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_raycast.h"

namespace kv {

UiSystem::UiSystem(Runtime& runtime) {
    runtime.GetService<InputSystem>();  // the pointer this service reads; its priority samples it first
}

UiButton* UiSystem::ButtonAt(Vec2 point) {
    auto hits = UiRaycast::RaycastAll(point);
    if (hits.empty()) return nullptr;
    // The topmost target decides; a button above it in the hierarchy takes its touch.
    return hits.front()->Owner().GetComponentInParent<UiButton>();
}

UiGraphic* UiSystem::PressedOnThisFrame() { return Runtime::Current().GetService<UiSystem>().pressedOn_.Get(); }

void UiSystem::BeginFrame() {
    const InputSystem& in = Input::System();
    pressedOn_ = nullptr;
    for (const Touch& t : in.Touches()) {
        if (t.pressed && !pressedOn_) {
            auto hits = UiRaycast::RaycastAll(t.position);
            if (!hits.empty()) pressedOn_ = hits.front();
        }
        if (!t.pressed || pressed_) continue;
        UiButton* b = ButtonAt(t.position);
        if (b && b->Interactable() && b->IsActiveAndEnabled()) {
            pressed_ = b;
            pressedTouch_ = t.id;
            b->SetPressed(true);
        }
    }
    if (!pressed_) return;
    const Touch* finger = in.FindTouch(pressedTouch_);
    // A touch pressed and released in the same frame passes here right after its press above, so a
    // quick tap still clicks.
    if (finger && !finger->released) return;
    UiButton* b = pressed_.Get();
    pressed_ = nullptr;
    b->SetPressed(false);
    // A finger that has vanished, or lifted over another button, ends the press without a click.
    if (finger && b->Interactable() && b->IsActiveAndEnabled() && ButtonAt(finger->position) == b) b->Click();
}

}  // namespace kv
