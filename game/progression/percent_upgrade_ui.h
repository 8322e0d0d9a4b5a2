#pragma once
// PercentUpgradeUI: the card kinds that raise a statistic of the player's combat data by a percentage of
// itself (critical chance, damage, fire rate): the value is multiplied by the amount, divided by 100 and
// added. Each kind names its data asset, its statistic (ship_stats.h) and its amount.

#include "game/combat/ship_combat_data.h"
#include "game/progression/ship_stats/ship_stats.h"
#include "game/progression/ui_upgradable.h"

class PercentUpgradeUI : public UIUpgradable {
    KV_COMPONENT(PercentUpgradeUI)
public:
    float currentValue() const override { return Statistic().Get(Data()); }
    float nextValue() const override;
    void Load() override { Statistic().Load(Data()); }

protected:
    void Upgrade() override;
    void Save() override { Statistic().Save(Data()); }

    /// The kind's authored data reference (the player's own combat data); throws when it is empty.
    virtual ShipCombatData& Data() const = 0;
    /// The statistic the kind raises, with its field of the save record.
    virtual const GameCore::ShipStats::ShipStat<ShipCombatData, float>& Statistic() const = 0;
    /// The percentage, as a float.
    virtual float Amount() const = 0;
};
