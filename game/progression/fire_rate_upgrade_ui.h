#pragma once
// FireRateUpgradeUI: raises the fire rate by a percentage of itself.

#include "game/progression/ui_upgradable.h"
#include "game/combat/ship_combat_data.h"

class FireRateUpgradeUI : public UIUpgradable {
    KV_COMPONENT(FireRateUpgradeUI)
public:
    static void Describe(kv::Schema<FireRateUpgradeUI>& s);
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
    kv::Ref<ShipCombatData> _combatData;
    float upgradeAmount = 0;
};
