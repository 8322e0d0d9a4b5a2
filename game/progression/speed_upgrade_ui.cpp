/*
 * Raises the sailing speed held by the scene's PlayerMovement rather than by a data asset, so the
 * card has to find that component before it can read, change, save or load the speed.
 */
#include "game/progression/speed_upgrade_ui.h"

#include "engine/core/field_error.h"
#include "engine/core/runtime.h"
#include "game/progression/ship_stats/ship_stats.h"

using GameCore::Movement::PlayerMovement;

void SpeedUpgradeUI::Describe(kv::Schema<SpeedUpgradeUI>& s) {
    UIUpgradable::Describe(s);
    s.Field("upgradeAmount", &SpeedUpgradeUI::upgradeAmount);
}

void SpeedUpgradeUI::Validate() const { kv::RequireNotNegative("upgradeAmount", upgradeAmount); }

// The search must be done before the card is enabled, since the base then reads currentValue for
// its label.
void SpeedUpgradeUI::OnCreate() {
    playerMovement = kv::FindFirst<PlayerMovement>();
    UIUpgradable::OnCreate();
}

float SpeedUpgradeUI::currentValue() const {
    return GameCore::ShipStats::Speed.Get(RequiredRef(playerMovement, "PlayerMovement in the scene"));
}

float SpeedUpgradeUI::nextValue() const {
    return GameCore::ShipStats::Speed.Added(RequiredRef(playerMovement, "PlayerMovement in the scene"), upgradeAmount);
}

// The new speed is set first because the base call ends in Save, which copies the speed from the
// ship.
void SpeedUpgradeUI::Upgrade() {
    GameCore::ShipStats::Speed.Add(RequiredRef(playerMovement, "PlayerMovement in the scene"), upgradeAmount);
    UIUpgradable::Upgrade();
}

void SpeedUpgradeUI::Save() { GameCore::ShipStats::Speed.Save(RequiredRef(playerMovement, "PlayerMovement in the scene")); }

// Runs on game start through the base's subscription and searches again, so it doesn't depend on
// the reference taken at creation.
void SpeedUpgradeUI::Load() {
    playerMovement = kv::FindFirst<PlayerMovement>();
    GameCore::ShipStats::Speed.Load(RequiredRef(playerMovement, "PlayerMovement in the scene"));
}
