/*
 * Supplies the damage-specific steps of a purchase button, handing each one to ShipStats::Damage.
 * UIPurchasable decides when they run: Load once at start, then Buy followed by Save for each
 * purchase that the balance covers.
 */
#include "game/economy/damage_upgrade_button.h"

#include "engine/core/field_error.h"
#include "game/progression/ship_stats/ship_stats.h"

namespace GameCore::UI::Upgrades {


void DamageUpgradeButton::Describe(kv::Schema<DamageUpgradeButton>& s) {
    UIPurchasable::Describe(s);
    s.Field("upgradeAmount", &DamageUpgradeButton::upgradeAmount);
    s.Field("playerCombatData", &DamageUpgradeButton::playerCombatData);
}

// Zero is accepted; a negative amount would make a purchase lower the damage.
void DamageUpgradeButton::Validate() const { kv::RequireNotNegative("upgradeAmount", upgradeAmount); }

void DamageUpgradeButton::Buy() {
    ShipStats::Damage.Add(RequiredRef(playerCombatData, "playerCombatData"), static_cast<float>(upgradeAmount));
}

void DamageUpgradeButton::Save() {
    ShipStats::Damage.Save(RequiredRef(playerCombatData, "playerCombatData"));
}

void DamageUpgradeButton::Load() {
    ShipStats::Damage.Load(RequiredRef(playerCombatData, "playerCombatData"));
}

}  // namespace GameCore::UI::Upgrades
