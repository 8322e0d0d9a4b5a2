#pragma once
// DamageableData: the maximum hit points of a ship. The player's asset is raised in place by upgrades,
// so every reader sees the new maximum at once.

#include "engine/core/data_asset.h"

class DamageableData : public kv::DataAsset {
    KV_DATA_ASSET(DamageableData)
public:
    static constexpr const char* MenuPath = "Korvessa/Combat/Damageable Data";

    static void Describe(kv::Schema<DamageableData>& s) { s.Field("maxHealth", &DamageableData::maxHealth); }

    int MaxHealth() const { return maxHealth; }
    void SetMaxHealth(int value) { maxHealth = value; }

private:
    int maxHealth = 0;
};
