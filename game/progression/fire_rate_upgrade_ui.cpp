/*
 * Ties the inherited percentage raise to the fire rate; an upgradeAmount left at its default of 0
 * passes validation and leaves the rate unchanged.
 */
#include "game/progression/fire_rate_upgrade_ui.h"

#include "engine/core/field_error.h"

void FireRateUpgradeUI::Describe(kv::Schema<FireRateUpgradeUI>& s) {
    UIUpgradable::Describe(s);
    s.Field("_combatData", &FireRateUpgradeUI::_combatData);
    s.Field("upgradeAmount", &FireRateUpgradeUI::upgradeAmount);
}

void FireRateUpgradeUI::Validate() const { kv::RequireNotNegative("upgradeAmount", upgradeAmount); }

