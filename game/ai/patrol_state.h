/*
 * Declares the patrol state, which keeps its place on the route while other states run. The
 * machine calls Enter, then UpdatePhysics on each physics step, then Exit.
 */
#pragma once
// Patrol: sails from checkpoint to checkpoint with the navigation agent; stops the agent on leaving.

#include "engine/core/object.h"
#include "game/ai/patrol_checkpoint_data.h"
#include "game/ai/state.h"

namespace kv {
class NavAgent;
}

namespace GameCore::States {

class EnemyStateMachine;

class PatrolState : public QuenlowGames::StateMachine::State {
public:
    // The agent and the route may be null; patrol then gives no destinations.
    PatrolState(EnemyStateMachine* stateMachine, kv::NavAgent* agent,
                GameCore::Movement::PatrolCheckpointData* patrolCheckpointData, float patrolSpeed,
                float remainingDistanceThreshold);

    void Enter() override;
    void UpdatePhysics() override;
    void Exit() override;

    // The point to be sent next, which is one past the point the agent was last sent to.
    int CurrentTargetIndex() const { return currentTargetIndex; }

private:
    void Patrol();
    void GoToNextPoint();

    kv::Ref<kv::NavAgent> agent;
    kv::Ref<GameCore::Movement::PatrolCheckpointData> patrolCheckpointData;
    float patrolSpeed;
    float remainingDistanceThreshold;
    // Not reset by Enter, so a patrol broken off by combat goes on with the following point.
    int currentTargetIndex = 0;
};

}  // namespace GameCore::States
