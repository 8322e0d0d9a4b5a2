#pragma once
// UIUpgradable: an upgrade card. It shows the current and the next value of one of the player's ship
// statistics (written when the card is enabled, not refreshed after), and a tap raises the statistic,
// closes the panel through OnUpgrade and saves the statistic. Load brings the saved value back.

#include <string>

#include "engine/core/component.h"
#include "engine/events/event.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text.h"

class UIUpgradable : public kv::Component {
    KV_COMPONENT(UIUpgradable)
public:
    template <class S>
    static void Describe(S& s) {
        s.Field("currentValueText", &UIUpgradable::currentValueText);
        s.Field("nextValueText", &UIUpgradable::nextValueText);
        s.Field("stringType", &UIUpgradable::stringType_);
        s.Field("unit", &UIUpgradable::unit_);
    }

    virtual const std::string& stringType() const { return stringType_; }
    virtual void stringType(std::string format) { stringType_ = std::move(format); }
    /// A value as the card writes it: in `stringType`, then the card's `unit` (" %": "10 %").
    std::string ValueLabel(float value) const;
    void SetUnit(std::string unit) { unit_ = std::move(unit); }
    virtual float currentValue() const = 0;
    virtual float nextValue() const = 0;

    /// Raised whenever any card is taken, before the card saves.
    static inline kv::Event<> OnUpgrade;

    /// Sets the statistic from its saved field.
    virtual void Load() = 0;

    /// Finds the button on this object.
    void OnCreate() override;
    /// Listens to the button and to the game start, and writes both labels.
    void OnEnable() override;
    void OnDisable() override;

protected:
    /// The kind raises its statistic, then calls this: OnUpgrade, then Save.
    virtual void Upgrade();
    virtual void Save() = 0;
    /// The target of an authored reference; throws std::logic_error naming this card and `what`.
    template <class T>
    T& RequiredRef(const kv::Ref<T>& ref, const char* what) const;

    kv::Ref<kv::UiButton> _button;

private:
    kv::Ref<kv::UiText> currentValueText;
    kv::Ref<kv::UiText> nextValueText;
    std::string stringType_ = "F1";
    std::string unit_;  // written after each value (" %")
};

#include <stdexcept>

template <class T>
T& UIUpgradable::RequiredRef(const kv::Ref<T>& ref, const char* what) const {
    T* t = ref.Get();
    if (!t) throw std::logic_error(DebugName() + " has no " + what);
    return *t;
}
