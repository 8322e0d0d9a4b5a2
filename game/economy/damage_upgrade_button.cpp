/*
 * Supplies the purchase steps for cannon damage. All three work on the ShipCombatData asset: Buy
 * adds to it, Save copies its total into the save record and Load overwrites it from there.
 */
#include "game/economy/damage_upgrade_button.h"

#include "engine/core/field_error.h"
#include "game/save_system/save_manager.h"

namespace GameCore::UI::Upgrades {

using QuenlowGames::SaveSystem::SaveManager;

void DamageUpgradeButton::Describe(kv::Schema<DamageUpgradeButton>& s) {
    UIPurchasable::Describe(s);
    s.Field("upgradeAmount", &DamageUpgradeButton::upgradeAmount);
    s.Field("playerCombatData", &DamageUpgradeButton::playerCombatData);
}

// A negative amount would make a purchase lower the damage.
void DamageUpgradeButton::Validate() const { kv::RequireNotNegative("upgradeAmount", upgradeAmount); }

void DamageUpgradeButton::Buy() {
    ShipCombatData& data = RequiredRef(playerCombatData, "playerCombatData");
    data.SetDamage(data.Damage() + static_cast<float>(upgradeAmount));
}

void DamageUpgradeButton::Save() {
    SaveManager::Data().playerDamage = RequiredRef(playerCombatData, "playerCombatData").Damage();
}

void DamageUpgradeButton::Load() {
    // Sets the total instead of adding to it, so loading twice gives the same damage.
    RequiredRef(playerCombatData, "playerCombatData").SetDamage(SaveManager::Data().playerDamage);
}

}  // namespace GameCore::UI::Upgrades
