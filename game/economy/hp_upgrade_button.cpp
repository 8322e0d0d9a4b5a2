/*
 * Supplies the purchase steps for maximum health, all on one DamageableData asset: Buy raises its
 * maximum, Save records the new total and Load puts it back.
 */
#include "game/economy/hp_upgrade_button.h"

#include "engine/core/field_error.h"
#include "engine/math/mathf.h"
#include "game/save_system/save_manager.h"

namespace GameCore::UI::Upgrades {

using QuenlowGames::SaveSystem::SaveManager;

void HpUpgradeButton::Describe(kv::Schema<HpUpgradeButton>& s) {
    UIPurchasable::Describe(s);
    s.Field("upgradeAmount", &HpUpgradeButton::upgradeAmount);
    s.Field("playerDamageableData", &HpUpgradeButton::playerDamageableData);
}

void HpUpgradeButton::Validate() const { kv::RequireNotNegative("upgradeAmount", upgradeAmount); }

// Changes only the maximum; current hit points are not touched here.
void HpUpgradeButton::Buy() {
    ::DamageableData& data = RequiredRef(playerDamageableData, "playerDamageableData");
    // The saved maximum may be any 32-bit value; a purchase never wraps it round.
    data.SetMaxHealth(kv::Mathf::AddSaturated(data.MaxHealth(), upgradeAmount));
}

void HpUpgradeButton::Save() {
    SaveManager::Data().playerHealth = RequiredRef(playerDamageableData, "playerDamageableData").MaxHealth();
}

void HpUpgradeButton::Load() {
    // Replaces the asset's maximum with the saved total, so any value authored there gives way to
    // the record.
    RequiredRef(playerDamageableData, "playerDamageableData").SetMaxHealth(SaveManager::Data().playerHealth);
}

}  // namespace GameCore::UI::Upgrades
