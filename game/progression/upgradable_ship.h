#pragma once
// UpgradableShip: picks, from the ship's LevelData, the combat data and the health data of its current
// level: at start and after every level-up. It runs its start before the other components of order 0,
// so that an enemy's health, state machine and view cone find the data of its level at their own start.

#include "engine/core/component.h"

class LevelData;
class ShipCombatData;
class DamageableData;

namespace GameCore::LevelSystem {

class ExperienceUser;

class UpgradableShip : public kv::Component {
    KV_COMPONENT(UpgradableShip)
public:
    static constexpr int ExecutionOrder = -100;

    static void Describe(kv::Schema<UpgradableShip>& s);

    UpgradableShip();
    ~UpgradableShip() override;

    /// Combat data of the current level; null before this component's start.
    ShipCombatData* GetShipCombatData() const { return shipCombatData.Get(); }
    /// Health data of the current level; null before this component's start.
    DamageableData* GetDamageableData() const { return damageableData.Get(); }
    /// The level of the ExperienceUser on this object (0 without one).
    int Level() const;
    /// The authored table of levels, or null.
    const LevelData* Table() const { return levelData.Get(); }

    void OnCreate() override;
    void OnEnable() override;
    /// Selects the data of the present level. Throws std::logic_error without an ExperienceUser.
    void OnStart() override;
    void OnDisable() override;

private:
    /// A level beyond a list takes its last entry, below 1 its first, each with a warning. Throws
    /// std::logic_error without levelData or for an empty list.
    void Upgrade(int level);

    kv::Ref<LevelData> levelData;
    kv::Ref<ShipCombatData> shipCombatData;
    kv::Ref<DamageableData> damageableData;
    kv::Ref<ExperienceUser> experienceUser;
};

}  // namespace GameCore::LevelSystem
