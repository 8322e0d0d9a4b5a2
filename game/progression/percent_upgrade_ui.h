#pragma once
// PercentUpgradeUI: the card kinds that raise a statistic of the player's combat data by a percentage of
// itself (critical chance, damage, fire rate): the value is multiplied by the amount, divided by 100 and
// added. Each kind names its statistic, its saved field and its amount.

#include "game/combat/ship_combat_data.h"
#include "game/progression/ui_upgradable.h"

class PercentUpgradeUI : public UIUpgradable {
    KV_COMPONENT(PercentUpgradeUI)
public:
    float currentValue() const override { return Get(Data()); }
    float nextValue() const override;
    void Load() override { Set(Data(), Saved()); }

protected:
    void Upgrade() override;
    void Save() override { Saved() = currentValue(); }

    /// The kind's authored data reference (the player's own combat data); throws when it is empty.
    virtual ShipCombatData& Data() const = 0;
    virtual float Get(const ShipCombatData& data) const = 0;
    virtual void Set(ShipCombatData& data, float value) const = 0;
    /// The kind's field of the save record.
    virtual float& Saved() const = 0;
    /// The percentage, as a float.
    virtual float Amount() const = 0;
};
