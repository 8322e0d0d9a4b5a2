#pragma once
// UpgradableStat: a statistic that climbs from baseValue toward maxValue along upgradeCurve as upgrades
// are taken, maxLevel upgrades reaching the curve's end (time 1).

#include "engine/math/curve.h"
#include "game/progression/stat.h"

namespace GameCore::LevelSystem {

class UpgradableStat : public Stat {
public:
    template <class S>
    static void Describe(S& s) {
        Stat::Describe(s);
        s.Field("maxValue", &UpgradableStat::maxValue);
        s.Field("maxLevel", &UpgradableStat::maxLevel);
        s.Field("upgradeCurve", &UpgradableStat::upgradeCurve);
    }

    /// baseValue + (maxValue - baseValue) x curve(amount / maxLevel), held within [baseValue, maxValue];
    /// a maxLevel of 0 gives baseValue.
    float GetValue() const override;

    /// Upgrades taken; not authored, starts at 0.
    int CurrentUpgradeAmount() const { return currentUpgradeAmount; }
    void SetCurrentUpgradeAmount(int value) { currentUpgradeAmount = value; }

private:
    float maxValue = 0;
    int maxLevel = 0;
    kv::Curve upgradeCurve;
    int currentUpgradeAmount = 0;
};

}  // namespace GameCore::LevelSystem
