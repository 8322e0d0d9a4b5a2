#include "game/progression/upgradable_stat.h"

namespace GameCore::LevelSystem {

float UpgradableStat::GetValue() const {
    // No upgrade steps at all: nothing to climb, rather than a division by zero.
    if (maxLevel == 0) return baseValue;
    const float t = (1.0f / static_cast<float>(maxLevel)) * static_cast<float>(currentUpgradeAmount);
    const float c = upgradeCurve.Evaluate(t);
    const float v = baseValue + (maxValue - baseValue) * c;
    if (v > maxValue) return maxValue;
    if (v < baseValue) return baseValue;
    return v;
}

}  // namespace GameCore::LevelSystem
