/*
 * Holds the combat and health data that UpgradableShip picks from by level; the lists are filled
 * through Describe and only read through the accessors.
 */
#pragma once
// LevelData: a ship's table of levels. Entry i of each list belongs to level i + 1.

#include <vector>

#include "engine/core/data_asset.h"

class ShipCombatData;
class DamageableData;

class LevelData : public kv::DataAsset {
    KV_DATA_ASSET(LevelData)
public:
    static constexpr const char* MenuPath = "Korvessa/Level System/Level Data";
    static constexpr const char* DefaultAssetName = "Level Data";

    static void Describe(kv::Schema<LevelData>& s);

    // Defined in the source file, because the entry types are only forward-declared in this
    // header.
    LevelData();
    ~LevelData() override;

    // Nothing keeps the two lists equally long; UpgradableShip clamps the level to each list
    // separately.
    const std::vector<kv::Ref<ShipCombatData>>& CombatDataLevels() const { return combatDataLevels; }
    const std::vector<kv::Ref<DamageableData>>& DamageableDataLevels() const { return damageableDataLevels; }

private:
    std::vector<kv::Ref<ShipCombatData>> combatDataLevels;
    std::vector<kv::Ref<DamageableData>> damageableDataLevels;
};
