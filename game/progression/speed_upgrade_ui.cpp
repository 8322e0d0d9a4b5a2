/*
 * Keeps no copy of the speed: currentValue() asks the scene's PlayerMovement, Upgrade sets it
 * there, and Save stores what it then reports. Access goes through RequiredRef, so a missing
 * component throws an error naming the card.
 */
#include "game/progression/speed_upgrade_ui.h"

#include "engine/core/field_error.h"
#include "engine/core/runtime.h"
#include "game/player/player_movement.h"
#include "game/save_system/save_manager.h"

using GameCore::Movement::PlayerMovement;
using QuenlowGames::SaveSystem::SaveManager;

void SpeedUpgradeUI::Describe(kv::Schema<SpeedUpgradeUI>& s) {
    UIUpgradable::Describe(s);
    s.Field("upgradeAmount", &SpeedUpgradeUI::upgradeAmount);
}

void SpeedUpgradeUI::Validate() const { kv::RequireNotNegative("upgradeAmount", upgradeAmount); }

void SpeedUpgradeUI::OnCreate() {
    playerMovement = kv::FindFirst<PlayerMovement>();
    UIUpgradable::OnCreate();
}

float SpeedUpgradeUI::currentValue() const { return RequiredRef(playerMovement, "PlayerMovement in the scene").Speed(); }

// With the default amount of 0.1, a speed of 5 becomes 5.1.
float SpeedUpgradeUI::nextValue() const { return currentValue() + upgradeAmount; }

void SpeedUpgradeUI::Upgrade() {
    // Must come before the base call, which saves currentValue(); the other way round, the old
    // speed would be stored.
    RequiredRef(playerMovement, "PlayerMovement in the scene").SetSpeed(nextValue());
    UIUpgradable::Upgrade();
}

void SpeedUpgradeUI::Save() { SaveManager::Data().playerSpeed = currentValue(); }

void SpeedUpgradeUI::Load() {
    playerMovement = kv::FindFirst<PlayerMovement>();
    RequiredRef(playerMovement, "PlayerMovement in the scene").SetSpeed(SaveManager::Data().playerSpeed);
}
