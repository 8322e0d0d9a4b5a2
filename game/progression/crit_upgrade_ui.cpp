/*
 * Ties the inherited percentage raise to the critical-hit chance's authored fields, so a chance of
 * 20 with upgradeAmount 5 becomes 21.
 */
#include "game/progression/crit_upgrade_ui.h"

#include "engine/core/field_error.h"

void CritUpgradeUI::Describe(kv::Schema<CritUpgradeUI>& s) {
    UIUpgradable::Describe(s);
    s.Field("upgradeAmount", &CritUpgradeUI::upgradeAmount);
    s.Field("combatData", &CritUpgradeUI::combatData);
}

void CritUpgradeUI::Validate() const { kv::RequireNotNegative("upgradeAmount", upgradeAmount); }

