#pragma once
// DamageUpgradeUI: raises the cannon damage by a percentage of itself.

#include "game/progression/percent_upgrade_ui.h"

class DamageUpgradeUI : public PercentUpgradeUI {
    KV_COMPONENT(DamageUpgradeUI)
public:
    static void Describe(kv::Schema<DamageUpgradeUI>& s);
    /// A negative amount would lower the statistic: refused when the file is read.
    void Validate() const;

protected:
    ShipCombatData& Data() const override { return RequiredRef(playerCombatData, "playerCombatData"); }
    const GameCore::ShipStats::ShipStat<ShipCombatData, float>& Statistic() const override {
        return GameCore::ShipStats::Damage;
    }
    float Amount() const override { return static_cast<float>(upgradeAmount); }

private:
    int upgradeAmount = 2;
    kv::Ref<ShipCombatData> playerCombatData;
};
