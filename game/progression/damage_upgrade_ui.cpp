#include "game/progression/damage_upgrade_ui.h"

#include "engine/core/field_error.h"
#include "game/save_system/save_manager.h"

using QuenlowGames::SaveSystem::SaveManager;

void DamageUpgradeUI::Describe(kv::Schema<DamageUpgradeUI>& s) {
    UIUpgradable::Describe(s);
    s.Field("upgradeAmount", &DamageUpgradeUI::upgradeAmount);
    s.Field("playerCombatData", &DamageUpgradeUI::playerCombatData);
}

void DamageUpgradeUI::Validate() const { kv::RequireNotNegative("upgradeAmount", upgradeAmount); }

float DamageUpgradeUI::currentValue() const { return RequiredRef(playerCombatData, "playerCombatData").Damage(); }

float DamageUpgradeUI::nextValue() const {
    const float d = currentValue();
    return d + d * static_cast<float>(upgradeAmount) / 100.0f;
}

void DamageUpgradeUI::Upgrade() {
    RequiredRef(playerCombatData, "playerCombatData").SetDamage(nextValue());
    UIUpgradable::Upgrade();
}

void DamageUpgradeUI::Save() { SaveManager::Data().playerDamage = currentValue(); }

void DamageUpgradeUI::Load() {
    RequiredRef(playerCombatData, "playerCombatData").SetDamage(SaveManager::Data().playerDamage);
}
