/*
 * Sends the nav agent round its route. Enter lets it move, each physics step checks whether it has
 * almost arrived and picks the next point, and Exit stops it. The route index is kept across Exit,
 * so a later patrol carries on along the route.
 */
#include "game/ai/patrol_state.h"

#include "engine/navigation/nav_agent.h"
#include "game/ai/enemy_state_machine.h"

namespace GameCore::States {

PatrolState::PatrolState(EnemyStateMachine* machine, kv::NavAgent* navAgent,
                         GameCore::Movement::PatrolCheckpointData* route, float speed, float threshold) :
    State(machine, HasOwnPhysics<PatrolState>()), agent(navAgent), patrolCheckpointData(route), patrolSpeed(speed),
    remainingDistanceThreshold(threshold) {}

void PatrolState::Enter() {
    if (!agent) return;
    agent->isStopped = false;
    agent->speed = patrolSpeed;
}

void PatrolState::Exit() {
    if (agent) agent->isStopped = true;
}

void PatrolState::UpdatePhysics() { Patrol(); }

void PatrolState::Patrol() {
    if (!agent || agent->pathPending()) return;
    if (agent->remainingDistance() < remainingDistanceThreshold && patrolCheckpointData) GoToNextPoint();
}

void PatrolState::GoToNextPoint() {
    const auto& points = patrolCheckpointData->checkpointPositions;
    if (points.empty()) return;  // a route without points gives no destination
    agent->SetDestination(points.at(static_cast<size_t>(currentTargetIndex)));
    // With three points the index runs 0, 1, 2, 0. The empty check above also keeps the modulus
    // from being zero.
    currentTargetIndex = (currentTargetIndex + 1) % static_cast<int>(points.size());
}

}  // namespace GameCore::States
