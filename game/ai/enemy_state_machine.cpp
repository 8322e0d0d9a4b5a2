/*
 * Moves an enemy ship between patrol and combat. OnCreate looks up the ship's other components,
 * OnStart builds both states from them and enters patrol, and OnUpdate runs the current state's
 * logic, then looks for a target and starts a delayed change to the matching state. The
 * delayCompleted flag lets one such change wait at a time, and a dead enemy is taken out of its
 * state.
 */
#include "game/ai/enemy_state_machine.h"

#include "engine/core/scene_object.h"
#include "engine/navigation/nav_agent.h"
#include "game/progression/upgradable_ship.h"

namespace GameCore::States {

void EnemyStateMachine::Describe(kv::Schema<EnemyStateMachine>& s) {
    s.Field("combatController", &EnemyStateMachine::combatController);
    s.Field("patrolCheckpointData", &EnemyStateMachine::patrolCheckpointData);
    s.Field("patrolSpeed", &EnemyStateMachine::patrolSpeed);
    s.Field("remainingDistanceThreshold", &EnemyStateMachine::remainingDistanceThreshold);
}

void EnemyStateMachine::OnCreate() {
    navMeshAgent = Owner().GetComponent<kv::NavAgent>();
    health = Owner().GetComponent<IDamageable>();
    livesSeen = kv::detail::gLivesEnded.load(std::memory_order_relaxed);
    healthSeen = health.Get();
    _upgradableShip = Owner().GetComponent<GameCore::LevelSystem::UpgradableShip>();
}

void EnemyStateMachine::OnStart() {
    if (_upgradableShip) combatController.SetCombatData(_upgradableShip->GetShipCombatData());
    patrolState.emplace(this, navMeshAgent.Get(), patrolCheckpointData.Get(), patrolSpeed, remainingDistanceThreshold);
    combatState.emplace(this, &combatController, &Place());
    started = true;
    initialState = &*patrolState;
    ChangeState(initialState);
}

void EnemyStateMachine::OnUpdate() {
    StateMachine::OnUpdate();
    // Until OnStart has filled the optionals there is no combatState to compare with or search
    // through.
    if (!started) return;
    // In combat the state's logic has just run the same search; one search a frame instead of two.
    const bool searched = CurrentState() == &*combatState;
    IDamageable* const h = LiveHealth();
    if (h && h->IsDead()) {
        // Exit is called here because ClearState only drops the pointer. On later frames the state
        // is already null, so it does not run again.
        if (CurrentState()) CurrentState()->Exit();
        ClearState();
        return;
    }
    if (!delayCompleted) return;  // one change pending at a time
    const bool target = (searched ? combatState->LastFound() : combatState->SeekDamageable()) != nullptr;
    // A change is started even towards the state already current, so a target that stays in range
    // makes combat exit and enter again after each quarter second.
    delayCompleted = false;
    if (target) StartRoutine(ChangeStateAfter(&*combatState, 0.25f));
    else StartRoutine(ChangeStateAfter(&*patrolState, 3.0f));
}

IDamageable* EnemyStateMachine::LiveHealth() {
    // A Ref goes empty only when its target's life ends, and every end counts.
    const uint64_t lives = kv::detail::gLivesEnded.load(std::memory_order_relaxed);
    if (lives != livesSeen) {
        livesSeen = lives;
        healthSeen = health.Get();
    }
    return healthSeen;
}

kv::Routine EnemyStateMachine::ChangeStateAfter(QuenlowGames::StateMachine::State* state, float delay) {
    co_await kv::WaitSeconds{delay};
    ChangeState(state);
    delayCompleted = true;
}

}  // namespace GameCore::States
