#pragma once
// ShipCombatData: the numbers of one ship level's weapons. The player's asset is raised in place by
// upgrades (damage, fire rate, critical chance), so every reader sees the change at once.

#include "engine/core/data_asset.h"

class ShipCombatData : public kv::DataAsset {
    KV_DATA_ASSET(ShipCombatData)
public:
    static constexpr const char* MenuPath = "Korvessa/Combat/Ship Combat Data";

    static void Describe(kv::Schema<ShipCombatData>& s) {
        s.Field("level", &ShipCombatData::level);
        s.Field("damage", &ShipCombatData::damage);
        s.Field("fireRate", &ShipCombatData::fireRate);
        s.Field("range", &ShipCombatData::range);
        s.Field("angle", &ShipCombatData::angle);
        s.Field("rotationSpeed", &ShipCombatData::rotationSpeed);
        s.Field("critMultiplier", &ShipCombatData::critMultiplier);
        s.Field("critChance", &ShipCombatData::critChance);
    }

    int Level() const { return level; }
    /// Hit points of one ball before rounding (the health rounds up).
    float Damage() const { return damage; }
    void SetDamage(float value) { damage = value; }
    /// Shots per second of each cannon; keep it above 0 (a cannon at 0 never opens again).
    float FireRate() const { return fireRate; }
    void SetFireRate(float value) { fireRate = value; }
    /// Radius of the target search and of the drawn view cone, world units.
    float Range() const { return range; }
    /// Degrees: the enemy's firing arc from its side direction; the player's targeting ignores it.
    float Angle() const { return angle; }
    /// Degrees per second an enemy turns in combat.
    float RotationSpeed() const { return rotationSpeed; }
    float CritMultiplier() const { return critMultiplier; }
    /// Percent, 0 to 100.
    float CritChance() const { return critChance; }
    void SetCritChance(float value) { critChance = value; }

private:
    int level = 0;
    float damage = 1;
    float fireRate = 0;
    float range = 0;
    float angle = 0;
    float rotationSpeed = 25;
    float critMultiplier = 0;
    float critChance = 0;
};
