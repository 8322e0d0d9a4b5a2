/*
 * Supplies the speed steps of a purchase button, working on the scene's PlayerMovement when there
 * is one. The reference is looked up at each use because the ship can go while the button remains.
 */
#include "game/economy/speed_upgrade_button.h"

#include "engine/core/field_error.h"
#include "engine/core/runtime.h"
#include "game/progression/ship_stats/ship_stats.h"

namespace GameCore::UI::Upgrades {


void SpeedUpgradeButton::Describe(kv::Schema<SpeedUpgradeButton>& s) {
    UIPurchasable::Describe(s);
    s.Field("upgradeAmount", &SpeedUpgradeButton::upgradeAmount);
}

void SpeedUpgradeButton::Validate() const { kv::RequireNotNegative("upgradeAmount", upgradeAmount); }

void SpeedUpgradeButton::OnCreate() {
    // The base creation finds the EconomyManager that enabling and pricing depend on, so it must
    // still run.
    UIPurchasable::OnCreate();
    playerMovement = kv::FindFirst<Movement::PlayerMovement>();
}


// The ship sinks and goes while the failure panel is up; sails bought after that are the record's.
void SpeedUpgradeButton::Buy() {
    if (auto* movement = playerMovement.Get()) ShipStats::Speed.Add(*movement, upgradeAmount);
    else ShipStats::Speed.AddSaved(upgradeAmount);
}

void SpeedUpgradeButton::Save() {
    // Without a ship there is no speed to copy into the record; Buy has already sent that purchase
    // to AddSaved.
    if (auto* movement = playerMovement.Get()) ShipStats::Speed.Save(*movement);
}

void SpeedUpgradeButton::Load() {
    if (auto* movement = playerMovement.Get()) ShipStats::Speed.Load(*movement);
}

}  // namespace GameCore::UI::Upgrades
