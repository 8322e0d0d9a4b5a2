#pragma once
// StateMachine: runs its current state's logic each frame and its physics each physics step.

#include "engine/core/component.h"
#include "game/ai/state.h"

namespace QuenlowGames::StateMachine {

/// While its state has no physics of its own (or there is none), the machine sits out the physics steps.
class StateMachine : public kv::Component {
    KV_COMPONENT(StateMachine)
public:
    /// Exit of the current state (if any), then Enter of the next (if any); also when they are the same.
    void ChangeState(State* nextState);
    State* CurrentState() const { return currentState; }

    void OnUpdate() override;
    /// Final: a machine sits out the physics steps while its state has no physics of its own, so an
    /// override here would be skipped with it.
    void OnPhysicsStep() final;

protected:
    /// Leaves the current state without entering another.
    void ClearState() {
        currentState = nullptr;
        SetPassIdle(kv::kHookPhysicsStep, true);
    }

private:
    State* currentState = nullptr;
};

}  // namespace QuenlowGames::StateMachine
