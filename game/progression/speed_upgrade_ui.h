#pragma once
// SpeedUpgradeUI: raises the movement speed by a fixed amount.

#include "game/progression/ui_upgradable.h"
namespace GameCore::Movement {
class PlayerMovement;
}

class SpeedUpgradeUI : public UIUpgradable {
    KV_COMPONENT(SpeedUpgradeUI)
public:
    static void Describe(kv::Schema<SpeedUpgradeUI>& s);
    /// A negative amount would lower the statistic: refused when the file is read.
    void Validate() const;

    float currentValue() const override;
    float nextValue() const override;
    /// Finds the scene's PlayerMovement again, then sets the speed from playerSpeed.
    void Load() override;
    /// Finds the scene's PlayerMovement, then the button.
    void OnCreate() override;

protected:
    void Upgrade() override;
    void Save() override;

private:
    float upgradeAmount = 0.1f;
    kv::Ref<GameCore::Movement::PlayerMovement> playerMovement;
};
