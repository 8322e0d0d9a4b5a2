#include "game/progression/crit_upgrade_ui.h"

#include "engine/core/field_error.h"
#include "game/save_system/save_manager.h"

using QuenlowGames::SaveSystem::SaveManager;

void CritUpgradeUI::Describe(kv::Schema<CritUpgradeUI>& s) {
    UIUpgradable::Describe(s);
    s.Field("upgradeAmount", &CritUpgradeUI::upgradeAmount);
    s.Field("combatData", &CritUpgradeUI::combatData);
}

void CritUpgradeUI::Validate() const { kv::RequireNotNegative("upgradeAmount", upgradeAmount); }

float CritUpgradeUI::currentValue() const { return RequiredRef(combatData, "combatData").CritChance(); }

float CritUpgradeUI::nextValue() const {
    const float c = currentValue();
    return c + c * upgradeAmount / 100.0f;
}

void CritUpgradeUI::Upgrade() {
    RequiredRef(combatData, "combatData").SetCritChance(nextValue());
    UIUpgradable::Upgrade();
}

void CritUpgradeUI::Save() { SaveManager::Data().playerCritChance = currentValue(); }

void CritUpgradeUI::Load() { RequiredRef(combatData, "combatData").SetCritChance(SaveManager::Data().playerCritChance); }
