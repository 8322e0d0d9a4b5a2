#pragma once
// State: one state of a StateMachine. Each operation is empty unless a state overrides it.

#include <type_traits>

namespace QuenlowGames::StateMachine {

class StateMachine;

class State {
public:
    /// `physics`: false when the state's UpdatePhysics does nothing (see HasOwnPhysics), so that its
    /// machine sits out the physics steps while in it.
    explicit State(StateMachine* machine, bool physics = true) : stateMachine(machine), physics_(physics) {}
    virtual ~State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    virtual void Enter() {}
    virtual void UpdateLogic() {}
    virtual void UpdatePhysics() {}
    virtual void Exit() {}

    bool HasPhysics() const { return physics_; }
    /// Whether T overrides UpdatePhysics, for its constructor to pass on.
    template <class T>
    static constexpr bool HasOwnPhysics() {
        return !std::is_same_v<decltype(&T::UpdatePhysics), void (State::*)()>;
    }

protected:
    StateMachine* stateMachine;

private:
    bool physics_;
};

}  // namespace QuenlowGames::StateMachine
