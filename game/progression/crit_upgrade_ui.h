#pragma once
// CritUpgradeUI: raises the critical-hit chance by a percentage of itself.

#include "game/progression/ui_upgradable.h"
#include "game/combat/ship_combat_data.h"

class CritUpgradeUI : public UIUpgradable {
    KV_COMPONENT(CritUpgradeUI)
public:
    static void Describe(kv::Schema<CritUpgradeUI>& s);
    /// A negative amount would lower the statistic: refused when the file is read.
    void Validate() const;

    float currentValue() const override;
    float nextValue() const override;
    /// Sets the statistic from its saved field.
    void Load() override;

protected:
    void Upgrade() override;
    void Save() override;

private:
    float upgradeAmount = 0;
    kv::Ref<ShipCombatData> combatData;
};
