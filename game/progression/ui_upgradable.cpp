/*
 * Connects an upgrade card to its button and to game start while it is enabled, and fills its
 * labels from the derived card's values.
 */
#include "game/progression/ui_upgradable.h"

#include "engine/core/scene_object.h"
#include "engine/math/format.h"
#include "game/game_flow/game_manager.h"

void UIUpgradable::OnCreate() { _button = Owner().GetComponent<kv::UiButton>(); }

void UIUpgradable::OnEnable() {
    // Upgrade is virtual, so a click runs the derived card's version, which changes the statistic
    // and then calls the base.
    if (_button) _button->onClick.Subscribe(this, &UIUpgradable::Upgrade);
    GameCore::GameManager::OnGameStart.Subscribe(this, &UIUpgradable::Load);
    if (currentValueText) currentValueText->SetText(ValueLabel(currentValue()));
    if (nextValueText) nextValueText->SetText(ValueLabel(nextValue()));
}

void UIUpgradable::OnDisable() {
    if (_button) _button->onClick.Unsubscribe(this, &UIUpgradable::Upgrade);
    GameCore::GameManager::OnGameStart.Unsubscribe(this, &UIUpgradable::Load);
}

// Listeners run before Save, so during OnUpgrade the record doesn't yet hold this raise.
void UIUpgradable::Upgrade() {
    OnUpgrade.Raise();
    Save();
}

std::string UIUpgradable::ValueLabel(float value) const { return kv::FormatNumber(value, stringType()) + unit_; }
