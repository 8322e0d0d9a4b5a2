#pragma once
// UiButton: a clickable element. A click is a press and a release over the same button.

#include <vector>

#include "engine/core/component.h"
#include "engine/events/event.h"
#include "engine/math/rgba.h"
#include "engine/ui/click_action.h"

namespace kv {

class UiImage;

class UiButton : public Component {
    KV_COMPONENT(UiButton)
public:
    static void Describe(Schema<UiButton>& s);

    /// Called on each click, in subscription order, through the runtime's failure guard.
    Event<> onClick;
    /// Authored calls made on each click, in list order, before onClick; each one that fails is logged
    /// alone and the others still run.
    std::vector<ClickAction> clickActions;
    /// The background image whose colour shows the button's state; the image on the same object if empty.
    Ref<UiImage> targetImage;
    Rgba normalColor = Rgba::White();
    Rgba pressedColor{0.78f, 0.78f, 0.78f, 1};
    Rgba disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    /// A button that is not interactable ignores touches and shows its disabled colour.
    bool interactable = true;

    bool Interactable() const { return interactable; }
    void SetInteractable(bool on);
    bool IsPressed() const { return pressed_; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Engine use (the interface service): press state and clicks.
    void SetPressed(bool pressed);
    void Click();

private:
    void ShowState();
    bool pressed_ = false;
};

}  // namespace kv
