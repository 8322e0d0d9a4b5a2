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

void UiSystem::BeginFrame() {
    const InputSystem& in = Input::System();
    if (in.PointerPressedThisFrame()) {
        UiButton* b = ButtonAt(in.PointerPosition());
        if (b && b->Interactable() && b->IsActiveAndEnabled()) {
            pressed_ = b;
            b->SetPressed(true);
        }
    }
    if (in.PointerReleasedThisFrame() && pressed_) {
        UiButton* b = pressed_.Get();
        pressed_ = nullptr;
        b->SetPressed(false);
        if (b->Interactable() && b->IsActiveAndEnabled() && ButtonAt(in.PointerPosition()) == b) b->Click();
    }
}

}  // namespace kv
