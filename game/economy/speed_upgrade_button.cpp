/*
 * Supplies the purchase steps for ship speed. Unlike the damage and health buttons, it changes a
 * PlayerMovement component found in the scene and not a data asset.
 */
#include "game/economy/speed_upgrade_button.h"

#include "engine/core/field_error.h"
#include "engine/core/runtime.h"
#include "game/player/player_movement.h"
#include "game/save_system/save_manager.h"

namespace GameCore::UI::Upgrades {

using QuenlowGames::SaveSystem::SaveManager;

void SpeedUpgradeButton::Describe(kv::Schema<SpeedUpgradeButton>& s) {
    UIPurchasable::Describe(s);
    s.Field("upgradeAmount", &SpeedUpgradeButton::upgradeAmount);
}

void SpeedUpgradeButton::Validate() const { kv::RequireNotNegative("upgradeAmount", upgradeAmount); }

void SpeedUpgradeButton::OnCreate() {
    // This override replaces the base version, so the base setup has to be called explicitly.
    UIPurchasable::OnCreate();
    playerMovement = kv::FindFirst<Movement::PlayerMovement>();
}

void SpeedUpgradeButton::OnStart() {
    Load();
    CheckPurchase();
    SetUI();
    Load();
    for (int i = 0; i < level; ++i) Buy();
}

Movement::PlayerMovement& SpeedUpgradeButton::Movement() const {
    // Buy, Save and Load all reach the component through here, so the reference is checked at each
    // use and not at creation.
    return RequiredRef(playerMovement, "PlayerMovement in the scene");
}

void SpeedUpgradeButton::Buy() { Movement().SetSpeed(Movement().Speed() + upgradeAmount); }

void SpeedUpgradeButton::Save() { SaveManager::Data().playerSpeed = Movement().Speed(); }

void SpeedUpgradeButton::Load() { Movement().SetSpeed(SaveManager::Data().playerSpeed); }

}  // namespace GameCore::UI::Upgrades
