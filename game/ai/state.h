#pragma once
// State: one state of a StateMachine. Each operation is empty unless a state overrides it.

namespace QuenlowGames::StateMachine {

class StateMachine;

class State {
public:
    explicit State(StateMachine* machine) : stateMachine(machine) {}
    virtual ~State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    virtual void Enter() {}
    virtual void UpdateLogic() {}
    virtual void UpdatePhysics() {}
    virtual void Exit() {}

protected:
    StateMachine* stateMachine;
};

}  // namespace QuenlowGames::StateMachine
