#include "game/progression/fire_rate_upgrade_ui.h"

#include "engine/core/field_error.h"
#include "game/save_system/save_manager.h"

using QuenlowGames::SaveSystem::SaveManager;

void FireRateUpgradeUI::Describe(kv::Schema<FireRateUpgradeUI>& s) {
    UIUpgradable::Describe(s);
    s.Field("_combatData", &FireRateUpgradeUI::_combatData);
    s.Field("upgradeAmount", &FireRateUpgradeUI::upgradeAmount);
}

void FireRateUpgradeUI::Validate() const { kv::RequireNotNegative("upgradeAmount", upgradeAmount); }

float FireRateUpgradeUI::currentValue() const { return RequiredRef(_combatData, "_combatData").FireRate(); }

float FireRateUpgradeUI::nextValue() const {
    const float f = currentValue();
    return f + f * upgradeAmount / 100.0f;
}

void FireRateUpgradeUI::Upgrade() {
    RequiredRef(_combatData, "_combatData").SetFireRate(nextValue());
    UIUpgradable::Upgrade();
}

void FireRateUpgradeUI::Save() { SaveManager::Data().playerFireRate = currentValue(); }

void FireRateUpgradeUI::Load() { RequiredRef(_combatData, "_combatData").SetFireRate(SaveManager::Data().playerFireRate); }
