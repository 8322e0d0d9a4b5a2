// The state machine library: a state's operations at their moments, and the physics steps taken only by a
// machine whose state has physics of its own.

#include <gtest/gtest.h>

#include <string>

#include "game/ai/state.h"
#include "game/ai/state_machine.h"
#include "tests/support/test_world.h"

namespace QuenlowGames::StateMachine {
namespace {

class Counted : public State {
public:
    using State::State;
    void UpdateLogic() override { ++logic; }
    int logic = 0;
};

class Sailing : public Counted {
public:
    explicit Sailing(StateMachine* m) : Counted(m, HasOwnPhysics<Sailing>()) {}
    void UpdatePhysics() override { ++steps; }
    int steps = 0;
};

class Anchored : public Counted {
public:
    explicit Anchored(StateMachine* m) : Counted(m, HasOwnPhysics<Anchored>()) {}
};

// Says it has no physics, yet would count a step: shows that the machine itself sits the steps out.
class Told : public Counted {
public:
    explicit Told(StateMachine* m) : Counted(m, false) {}
    void UpdatePhysics() override { ++steps; }
    int steps = 0;
};

class Machine : public StateMachine {
    KV_COMPONENT(Machine)
public:
    using StateMachine::ClearState;
};

static_assert(State::HasOwnPhysics<Sailing>());
static_assert(!State::HasOwnPhysics<Anchored>());

TEST(StateMachine, TakesThePhysicsStepsOnlyInAStateWithPhysics) {
    kv::test::TestWorld w(0.02);  // one physics step a frame
    auto& m = w.Create("Ship").AddComponent<Machine>();
    Sailing sailing(&m);
    Anchored anchored(&m);
    // A state left to its default takes every step: nothing is known about it.
    Counted plain(&m);
    EXPECT_TRUE(plain.HasPhysics());
    Told told(&m);

    struct Case {
        const char* what;
        State* state;  // null: cleared
        int sailingSteps, toldSteps, logic;
    };
    const Case cases[] = {
        {"sailing", &sailing, 3, 0, 3},
        {"anchored", &anchored, 0, 0, 3},
        {"sailing again", &sailing, 3, 0, 3},
        {"cleared", nullptr, 0, 0, 0},
        {"sailing after clearing", &sailing, 3, 0, 3},
        {"plain", &plain, 0, 0, 3},
        {"told it has none", &told, 0, 0, 3},
        {"sailing after that", &sailing, 3, 0, 3},
    };
    for (const Case& c : cases) {
        if (c.state) m.ChangeState(c.state);
        else m.ClearState();
        sailing.steps = told.steps = sailing.logic = anchored.logic = plain.logic = told.logic = 0;
        w.Step(3);
        EXPECT_EQ(sailing.steps, c.sailingSteps) << c.what;
        EXPECT_EQ(told.steps, c.toldSteps) << c.what << ": the machine sits out the physics steps";
        EXPECT_EQ(sailing.logic + anchored.logic + plain.logic + told.logic, c.logic) << c.what;
        EXPECT_EQ(m.CurrentState(), c.state) << c.what;
    }
}

}  // namespace
}  // namespace QuenlowGames::StateMachine
