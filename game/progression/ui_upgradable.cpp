/*
 * Runs the shared life of an upgrade card: it subscribes and writes both labels when enabled,
 * announces and saves on a tap, and drops both subscriptions when disabled.
 */
#include "game/progression/ui_upgradable.h"

#include "engine/core/scene_object.h"
#include "engine/math/format.h"
#include "game/game_flow/game_manager.h"

void UIUpgradable::OnCreate() { _button = Owner().GetComponent<kv::UiButton>(); }

void UIUpgradable::OnEnable() {
    // Upgrade is virtual, so a tap runs the kind's override, which raises the statistic and then
    // calls the version below.
    if (_button) _button->onClick.Subscribe(this, &UIUpgradable::Upgrade);
    GameCore::GameManager::OnGameStart.Subscribe(this, &UIUpgradable::Load);
    if (currentValueText) currentValueText->SetText(kv::FormatNumber(currentValue(), stringType()));
    if (nextValueText) nextValueText->SetText(kv::FormatNumber(nextValue(), stringType()));
}

void UIUpgradable::OnDisable() {
    if (_button) _button->onClick.Unsubscribe(this, &UIUpgradable::Upgrade);
    GameCore::GameManager::OnGameStart.Unsubscribe(this, &UIUpgradable::Load);
}

void UIUpgradable::Upgrade() {
    OnUpgrade.Raise();
    Save();
}
