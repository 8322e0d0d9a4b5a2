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
    float Get(const ShipCombatData& data) const override { return data.CritChance(); }
    void Set(ShipCombatData& data, float value) const override { data.SetCritChance(value); }
    float& Saved() const override;
    float Amount() const override { return upgradeAmount; }

private:
    float upgradeAmount = 0;
    kv::Ref<ShipCombatData> combatData;
};
