/*
 * Swaps the current state and passes the frame and physics hooks on to it.
 */
#include "game/ai/state_machine.h"

namespace QuenlowGames::StateMachine {

void StateMachine::ChangeState(State* nextState) {
    if (currentState) currentState->Exit();
    currentState = nextState;
    // Set before Enter, so that a change made inside Enter has the last word.
    SetPassIdle(kv::kHookPhysicsStep, !(nextState && nextState->HasPhysics()));
    if (nextState) nextState->Enter();
}

void StateMachine::OnUpdate() {
    if (currentState) currentState->UpdateLogic();
}

void StateMachine::OnPhysicsStep() {
    if (currentState) currentState->UpdatePhysics();
}

}  // namespace QuenlowGames::StateMachine
