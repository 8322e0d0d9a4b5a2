/*
 * Raises a statistic by a share of its current value, so repeated upgrades compound: 2 percent
 * twice takes 100 to 102, then 104.04.
 */
#include "game/progression/percent_upgrade_ui.h"

float PercentUpgradeUI::nextValue() const {
    const float v = currentValue();
    return v + v * Amount() / 100.0f;
}

void PercentUpgradeUI::Upgrade() {
    Statistic().Set(Data(), nextValue());
    UIUpgradable::Upgrade();
}
