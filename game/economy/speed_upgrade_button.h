#pragma once
// SpeedUpgradeButton: a purchase raises the player's movement speed; the speed itself is saved into
// playerSpeed, where the speed card reads it at every level start.

#include "game/economy/ui_purchasable.h"

namespace GameCore::Movement {
class PlayerMovement;
}

namespace GameCore::UI::Upgrades {

class SpeedUpgradeButton : public QuenlowGames::Economy::UIPurchasable {
    KV_COMPONENT(SpeedUpgradeButton)
public:
    static void Describe(kv::Schema<SpeedUpgradeButton>& s);
    void Validate() const;

    /// The inherited creation, then finds the scene's PlayerMovement.
    void OnCreate() override;

protected:
    void Buy() override;
    void Save() override;
    void Load() override;

private:
    float upgradeAmount = 0.25f;
    kv::Ref<Movement::PlayerMovement> playerMovement;
};

}  // namespace GameCore::UI::Upgrades
