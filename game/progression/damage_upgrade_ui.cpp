/*
 * Ties the inherited percentage raise to cannon damage; upgradeAmount is a whole percentage, so at
 * its default of 2 a damage of 50 becomes 51.
 */
#include "game/progression/damage_upgrade_ui.h"

#include "engine/core/field_error.h"

void DamageUpgradeUI::Describe(kv::Schema<DamageUpgradeUI>& s) {
    UIUpgradable::Describe(s);
    s.Field("upgradeAmount", &DamageUpgradeUI::upgradeAmount);
    s.Field("playerCombatData", &DamageUpgradeUI::playerCombatData);
}

void DamageUpgradeUI::Validate() const { kv::RequireNotNegative("upgradeAmount", upgradeAmount); }

