#pragma once
// The enemies' health: its maximum comes from the ship's level data, and an almost sunk enemy stops
// attacking (from the hit after the one that brought it there).

#include "game/combat/health.h"

namespace GameCore::LevelSystem {
class UpgradableShip;
}
namespace GameCore::States {
class EnemyStateMachine;
}

class EnemyHealth : public GameCore::Combat::Health {
    KV_COMPONENT(EnemyHealth)
public:
    static void Describe(kv::Schema<EnemyHealth>& s) { Health::Describe(s); }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnStart() override;

private:
    void SetCanAttack();

    kv::Ref<GameCore::LevelSystem::UpgradableShip> upgradableShip;
    kv::Ref<GameCore::States::EnemyStateMachine> stateMachine;  // whose CombatController this limits
};
