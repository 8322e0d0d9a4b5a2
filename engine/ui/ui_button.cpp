/*
 * Keeps a button's pressed and interactable state, shows it as a tint on the target image, and
 * runs its actions on a click. State changes go through ShowState, which recolours the image.
 * Click only runs the calls; deciding that a press and release make a click is up to UiSystem.
 */
#include "engine/ui/ui_button.h"

#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"

namespace kv {

void UiButton::Describe(Schema<UiButton>& s) {
    s.Field("targetImage", &UiButton::targetImage);
    s.Field("normalColor", &UiButton::normalColor);
    s.Field("pressedColor", &UiButton::pressedColor);
    s.Field("disabledColor", &UiButton::disabledColor);
    s.Field("interactable", &UiButton::interactable);
    s.Field("clickActions", &UiButton::clickActions);
}

void UiButton::OnCreate() {
    if (!targetImage) targetImage = Owner().GetComponent<UiImage>();
    // Clicks need the interface service running in this runtime.
    if (Runtime* r = Owner().GetRuntime()) r->GetService<UiSystem>();
}

void UiButton::OnEnable() { ShowState(); }
// The image keeps its colour here; OnEnable repaints it.
void UiButton::OnDisable() { pressed_ = false; }

void UiButton::SetInteractable(bool on) {
    interactable = on;
    if (!on) pressed_ = false;
    ShowState();
}

void UiButton::SetPressed(bool pressed) {
    pressed_ = pressed;
    ShowState();
}

void UiButton::ShowState() {
    if (!targetImage) return;
    targetImage->color = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void UiButton::Click() {
    std::string who = DebugName();
    for (const ClickAction& action : clickActions) {
        // Each action gets its own guarded call, so one that throws does not stop the rest.
        Runtime::CallUnowned("click action", who, [&action] { action.Invoke(); });
    }
    Runtime::CallUnowned("click handler", who, [this] { onClick.Raise(); });
}

}  // namespace kv
