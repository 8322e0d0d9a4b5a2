#pragma once
// CritUpgradeUI: raises the critical-hit chance by a percentage of itself.

#include "game/progression/percent_upgrade_ui.h"

class CritUpgradeUI : public PercentUpgradeUI {
    KV_COMPONENT(CritUpgradeUI)
public:
    static void Describe(kv::Schema<CritUpgradeUI>& s);
    /// A negative amount would lower the statistic: refused when the file is read.
    void Validate() const;

protected:
    ShipCombatData& Data() const override { return RequiredRef(combatData, "combatData"); }
    const GameCore::ShipStats::ShipStat<ShipCombatData, float>& Statistic() const override {
        return GameCore::ShipStats::CritChance;
    }
    float Amount() const override { return upgradeAmount; }

private:
    float upgradeAmount = 0;
    kv::Ref<ShipCombatData> combatData;
};
