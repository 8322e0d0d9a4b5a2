#pragma once
// The enemy's brain: patrols its route, switches to combat a quarter second after a target comes in
// range and back to patrol three seconds after the last switch without one; a sunk enemy leaves both.

#include <cstdint>
#include <optional>

#include "engine/core/component.h"
#include "engine/routines/routine.h"
#include "game/ai/combat_state.h"
#include "game/ai/patrol_checkpoint_data.h"
#include "game/ai/patrol_state.h"
#include "game/ai/state_machine.h"
#include "game/combat/combat_controller.h"

namespace GameCore::LevelSystem {
class UpgradableShip;
}

namespace GameCore::States {

class EnemyStateMachine : public QuenlowGames::StateMachine::StateMachine {
    KV_COMPONENT(EnemyStateMachine)
public:
    static void Describe(kv::Schema<EnemyStateMachine>& s);

    GameCore::Combat::CombatController& CombatController() { return combatController; }
    CombatState* GetCombatState() { return combatState ? &*combatState : nullptr; }
    const CombatState* GetCombatState() const { return combatState ? &*combatState : nullptr; }
    PatrolState* GetPatrolState() { return patrolState ? &*patrolState : nullptr; }
    const PatrolState* GetPatrolState() const { return patrolState ? &*patrolState : nullptr; }
    bool DelayCompleted() const { return delayCompleted; }
    /// The authored route, or null.
    const GameCore::Movement::PatrolCheckpointData* Route() const { return patrolCheckpointData.Get(); }
    float RemainingDistanceThreshold() const { return remainingDistanceThreshold; }

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    kv::Routine ChangeStateAfter(QuenlowGames::StateMachine::State* state, float delay);
    IDamageable* LiveHealth();

    // What every frame reads first, in place and together (a thousand ships do not keep theirs in cache).
    kv::Ref<IDamageable> health;
    // health's target as last read, still it while no life has ended since (the Ref's own life block is
    // a cold read at a thousand ships)
    IDamageable* healthSeen = nullptr;
    uint64_t livesSeen = 0;
    bool delayCompleted = true;
    bool started = false;  // the states are made
    GameCore::Combat::CombatController combatController;
    std::optional<CombatState> combatState;
    std::optional<PatrolState> patrolState;
    kv::Ref<GameCore::Movement::PatrolCheckpointData> patrolCheckpointData;
    float patrolSpeed = 1;
    float remainingDistanceThreshold = 0.5f;
    kv::Ref<kv::NavAgent> navMeshAgent;
    QuenlowGames::StateMachine::State* initialState = nullptr;
    kv::Ref<GameCore::LevelSystem::UpgradableShip> _upgradableShip;
};

}  // namespace GameCore::States
