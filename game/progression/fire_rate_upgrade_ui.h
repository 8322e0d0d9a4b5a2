#pragma once
// FireRateUpgradeUI: raises the fire rate by a percentage of itself.

#include "game/progression/percent_upgrade_ui.h"

class FireRateUpgradeUI : public PercentUpgradeUI {
    KV_COMPONENT(FireRateUpgradeUI)
public:
    static void Describe(kv::Schema<FireRateUpgradeUI>& s);
    /// A negative amount would lower the statistic: refused when the file is read.
    void Validate() const;

protected:
    ShipCombatData& Data() const override { return RequiredRef(_combatData, "_combatData"); }
    const GameCore::ShipStats::ShipStat<ShipCombatData, float>& Statistic() const override {
        return GameCore::ShipStats::FireRate;
    }
    float Amount() const override { return upgradeAmount; }

private:
    kv::Ref<ShipCombatData> _combatData;
    float upgradeAmount = 0;
};
