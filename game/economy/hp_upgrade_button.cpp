/*
 * Supplies the maximum-health steps of a purchase button, handing each one to
 * ShipStats::MaxHealth. The base class calls Load at start, and Buy then Save on a purchase; all
 * three throw std::logic_error naming this button when playerDamageableData is not set.
 */
#include "game/economy/hp_upgrade_button.h"

#include "engine/core/field_error.h"
#include "game/progression/ship_stats/ship_stats.h"

namespace GameCore::UI::Upgrades {


void HpUpgradeButton::Describe(kv::Schema<HpUpgradeButton>& s) {
    UIPurchasable::Describe(s);
    s.Field("upgradeAmount", &HpUpgradeButton::upgradeAmount);
    s.Field("playerDamageableData", &HpUpgradeButton::playerDamageableData);
}

// Zero passes; a negative amount would turn a purchase into a loss of health.
void HpUpgradeButton::Validate() const { kv::RequireNotNegative("upgradeAmount", upgradeAmount); }

void HpUpgradeButton::Buy() {
    // The saved maximum may be any 32-bit value; a purchase never wraps it round.
    ShipStats::MaxHealth.Add(RequiredRef(playerDamageableData, "playerDamageableData"), upgradeAmount);
}

void HpUpgradeButton::Save() {
    ShipStats::MaxHealth.Save(RequiredRef(playerDamageableData, "playerDamageableData"));
}

void HpUpgradeButton::Load() {
    ShipStats::MaxHealth.Load(RequiredRef(playerDamageableData, "playerDamageableData"));
}

}  // namespace GameCore::UI::Upgrades
