/*
 * Connects the critical-hit upgrade to its authored fields and its save slot. Saved returns a
 * reference, so writing through it changes playerCritChance in the save data.
 */
#include "game/progression/crit_upgrade_ui.h"

#include "engine/core/field_error.h"
#include "game/save_system/save_manager.h"

void CritUpgradeUI::Describe(kv::Schema<CritUpgradeUI>& s) {
    UIUpgradable::Describe(s);
    s.Field("upgradeAmount", &CritUpgradeUI::upgradeAmount);
    s.Field("combatData", &CritUpgradeUI::combatData);
}

void CritUpgradeUI::Validate() const { kv::RequireNotNegative("upgradeAmount", upgradeAmount); }

float& CritUpgradeUI::Saved() const { return QuenlowGames::SaveSystem::SaveManager::Data().playerCritChance; }
