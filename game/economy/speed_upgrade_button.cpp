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
    UIPurchasable::OnCreate();
    playerMovement = kv::FindFirst<Movement::PlayerMovement>();
}


Movement::PlayerMovement& SpeedUpgradeButton::Movement() const {
    return RequiredRef(playerMovement, "PlayerMovement in the scene");
}

void SpeedUpgradeButton::Buy() { ShipStats::Speed.Add(Movement(), upgradeAmount); }

void SpeedUpgradeButton::Save() { ShipStats::Speed.Save(Movement()); }

void SpeedUpgradeButton::Load() { ShipStats::Speed.Load(Movement()); }

}  // namespace GameCore::UI::Upgrades
