#pragma once
// DamageUpgradeUI: raises the cannon damage by a percentage of itself.

#include "game/progression/ui_upgradable.h"
#include "game/combat/ship_combat_data.h"

class DamageUpgradeUI : public UIUpgradable {
    KV_COMPONENT(DamageUpgradeUI)
public:
    static void Describe(kv::Schema<DamageUpgradeUI>& s);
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
    int upgradeAmount = 2;
    kv::Ref<ShipCombatData> playerCombatData;
};
