/*
 * Raises the ship's maximum health by a whole amount, heals by the same amount, and carries the
 * maximum to and from the save record. The preview and the upgrade share one capped sum, so the
 * label shows what a click will set.
 */
#include "game/progression/hp_upgrade_ui.h"

#include "engine/core/field_error.h"
#include "engine/core/runtime.h"
#include "game/combat/player_health.h"
#include "game/progression/ship_stats/ship_stats.h"


using GameCore::ShipStats::MaxHealth;

void HPUpgradeUI::Describe(kv::Schema<HPUpgradeUI>& s) {
    UIUpgradable::Describe(s);
    s.Field("upgradeAmount", &HPUpgradeUI::upgradeAmount);
    s.Field("playerDamageableData", &HPUpgradeUI::playerDamageableData);
}

void HPUpgradeUI::Validate() const { kv::RequireNotNegative("upgradeAmount", upgradeAmount); }

void HPUpgradeUI::OnCreate() {
    UIUpgradable::OnCreate();
    _playerHealth = kv::FindFirst<PlayerHealth>();
    // Set at creation because the base formats both labels through it when the card is enabled.
    stringType("F0");
}

float HPUpgradeUI::currentValue() const {
    return static_cast<float>(MaxHealth.Get(RequiredRef(playerDamageableData, "playerDamageableData")));
}

float HPUpgradeUI::nextValue() const {
    // Whole numbers, stopping at the int range rather than wrapping to a negative maximum.
    return static_cast<float>(MaxHealth.Added(RequiredRef(playerDamageableData, "playerDamageableData"), upgradeAmount));
}

// The maximum is raised before the base call, which saves by copying the ship's value into the
// record; called first, it would store the old maximum. Without a PlayerHealth the heal is
// skipped, but the maximum still rises.
void HPUpgradeUI::Upgrade() {
    MaxHealth.Add(RequiredRef(playerDamageableData, "playerDamageableData"), upgradeAmount);
    if (PlayerHealth* health = _playerHealth.Get()) health->Heal(upgradeAmount);
    UIUpgradable::Upgrade();
}

void HPUpgradeUI::Save() {
    MaxHealth.Save(RequiredRef(playerDamageableData, "playerDamageableData"));
}

void HPUpgradeUI::Load() {
    MaxHealth.Load(RequiredRef(playerDamageableData, "playerDamageableData"));
}
