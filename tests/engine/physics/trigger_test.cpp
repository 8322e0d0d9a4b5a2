// Trigger entries: once per overlap start, to both objects, after the step's physics calls, confirmed on
// the shapes themselves, and safe against listeners that change the scene.

#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/physics/physics_fixture.h"

namespace kv::test {
namespace {

using Lines = std::vector<std::string>;

// Drives trigger reporting in small scenes and compares the lines that listeners leave in the
// shared Recorder::journal. A test sets positions, flags or callbacks, steps the world so that
// physics finds the overlaps, then reads the journal through Entries. The fixture holds a trigger
// ball and a solid box, while the shape tests build a new world per case. The journal is static,
// so lines from earlier steps stay in it until something clears it, and several tests clear it
// before the part they measure.
class TriggerLog : public Recorder {
    KV_COMPONENT(TriggerLog)
public:
    std::function<void(TriggerLog&, Collider&)> onTrigger;
    void OnTriggerEnter(Collider& with) override {
        // Written before the callback runs: the callback may throw, or destroy the very object
        // whose name is read here.
        journal.push_back(tag + ".OnTriggerEnter(" + with.Owner().Name() + ")");
        if (onTrigger) onTrigger(*this, with);
    }
};

// Keeps the journal's order, so a comparison with the result also checks who was told first. Other
// recorded calls, such as OnPhysicsStep, are dropped.
Lines Entries() {
    Lines out;
    for (const auto& line : Recorder::journal) {
        if (line.find("OnTriggerEnter") != std::string::npos) out.push_back(line);
    }
    return out;
}

// A trigger ball ("Mine") at the origin and a box ("Ship") well away from it; one physics step per frame.
class PhysicsTrigger : public ::testing::Test {
protected:
    // The initialisers run in the order the members are declared: the world first, then the
    // colliders placed in it, then the listeners added to the colliders' owners. Reordering the
    // members would use references before they are bound.
    PhysicsTrigger()
        : mineCollider(AddCollider<SphereCollider>(w, "Mine", {})),
          shipCollider(AddCollider<BoxCollider>(w, "Ship", {10, 0, 0})),
          mine(mineCollider.Owner().AddComponent<TriggerLog>()),
          ship(shipCollider.Owner().AddComponent<TriggerLog>()) {
        mineCollider.SetTrigger(true);
        mine.tag = "mine";
        ship.tag = "ship";
        // This step runs with the two apart, and clearing afterwards removes whatever start-up
        // wrote, so a test begins with no overlap and an empty journal.
        w.Step();
        Recorder::journal.clear();
    }
    void MoveShip(float x) { ship.Place().SetPosition({x, 0, 0}); }

    TestWorld w{0.02};
    SphereCollider& mineCollider;
    BoxCollider& shipCollider;
    TriggerLog& mine;
    TriggerLog& ship;
};

// The trigger's own side comes first. Here that is the mine; where the ship is the trigger
// instead, the expected order is reversed.
const Lines kBothTold{"mine.OnTriggerEnter(Ship)", "ship.OnTriggerEnter(Mine)"};

TEST_F(PhysicsTrigger, EntryIsReportedOncePerOverlapStartToBothObjects) {
    MoveShip(0.8f);
    // Five steps inside the overlap must still give one pair of lines, not five.
    w.Step(5);
    EXPECT_EQ(Entries(), kBothTold);

    Recorder::journal.clear();
    MoveShip(10);
    w.Step(2);
    EXPECT_EQ(Entries(), Lines{});
    // Comes back from the other side, after two steps apart have ended the first overlap. Without
    // that gap this would be the same overlap and stay silent.
    MoveShip(-0.8f);
    w.Step(3);
    EXPECT_EQ(Entries(), kBothTold);
}

// In the second half the mine stays solid and the ship alone is a trigger, so one trigger in a
// pair is enough for both to be told.
TEST_F(PhysicsTrigger, TwoSolidCollidersReportNothingTwoTriggersDo) {
    mineCollider.SetTrigger(false);
    MoveShip(0.5f);
    w.Step(3);
    EXPECT_EQ(Entries(), Lines{});

    // Becoming a trigger while touching starts a trigger overlap.
    shipCollider.SetTrigger(true);
    w.Step();
    EXPECT_EQ(Entries(), (Lines{"ship.OnTriggerEnter(Mine)", "mine.OnTriggerEnter(Ship)"}));
}

TEST_F(PhysicsTrigger, EntriesAreDispatchedAfterAllOfTheStepsPhysicsCalls) {
    // Created last, so its OnPhysicsStep comes after the ship's. An entry sent as soon as the ship
    // moved would land in the journal before this one's line.
    auto& late = w.Create("Late").AddComponent<Recorder>();
    late.tag = "late";
    w.Step();
    ship.onPhysicsStep = [](Recorder& r) { r.Place().SetPosition({0.5f, 0, 0}); };
    Recorder::journal.clear();
    w.Step();
    Lines stepPart;
    for (const auto& line : Recorder::journal) {
        // One frame also runs the updates, so the copy stops at the first of them and leaves just
        // the physics part to compare.
        if (line.find("OnUpdate") != std::string::npos) break;
        stepPart.push_back(line);
    }
    EXPECT_EQ(stepPart, (Lines{"mine.OnPhysicsStep", "ship.OnPhysicsStep", "late.OnPhysicsStep",
                               "mine.OnTriggerEnter(Ship)", "ship.OnTriggerEnter(Mine)"}));
}

TEST_F(PhysicsTrigger, LeavingTheWorldWhileInsideAndComingBackReportsAgain) {
    MoveShip(0.5f);
    w.Step();
    ASSERT_EQ(Entries(), kBothTold);

    struct Toggle {
        const char* what;
        std::function<void(bool)> set;
    };
    const Toggle toggles[] = {
        {"ship collider disabled", [&](bool on) { shipCollider.SetEnabled(on); }},
        {"ship object deactivated", [&](bool on) { ship.Owner().SetActive(on); }},
        {"mine collider disabled", [&](bool on) { mineCollider.SetEnabled(on); }},
        {"disabled and enabled between two steps", [&](bool on) {
             // The off half does nothing, so the first step sees an unbroken overlap. The on half
             // then switches the collider off and on with no step between, which must still count
             // as a new start.
             if (!on) return;
             shipCollider.SetEnabled(false);
             shipCollider.SetEnabled(true);
         }},
    };
    // The journal is cleared once per toggle, so the comparison covers both steps: the one after
    // set(false) must add nothing. Each toggle ends with the ship enabled and inside, which is
    // where the next one has to start.
    for (const Toggle& t : toggles) {
        Recorder::journal.clear();
        t.set(false);
        w.Step();
        t.set(true);
        w.Step();
        EXPECT_EQ(Entries(), kBothTold) << t.what;
    }
}

TEST_F(PhysicsTrigger, ListenersDisabledOrDestroyedBeforeTheirTurnAreSkipped) {
    auto& second = ship.Owner().AddComponent<TriggerLog>();
    second.tag = "ship2";
    auto& thrower = mine.Owner().AddComponent<TriggerLog>();
    thrower.tag = "thrower";
    thrower.onTrigger = [](TriggerLog&, Collider&) { throw std::runtime_error("no enemy health"); };
    // Runs first in the dispatch, so the ship's second listener is already disabled when its turn
    // comes. The thrower's exception is logged and does not keep the ship's first listener from
    // being told.
    mine.onTrigger = [&](TriggerLog&, Collider&) { second.SetEnabled(false); };
    MoveShip(0.5f);
    w.Step();
    EXPECT_EQ(Entries(), (Lines{"mine.OnTriggerEnter(Ship)", "thrower.OnTriggerEnter(Ship)", "ship.OnTriggerEnter(Mine)"}));
    EXPECT_TRUE(w.log.Contains(LogLevel::Error, {"OnTriggerEnter", "Mine", "no enemy health"}));

    // A mine that destroys what touched it: the ship is not told.
    Recorder::journal.clear();
    MoveShip(10);
    w.Step();
    thrower.onTrigger = nullptr;
    // The thrower is still enabled and would write a line if called, so its absence below shows
    // that the mine's remaining listeners are skipped too once the other object is gone. From here
    // on ship and shipCollider refer to destroyed objects and must not be used.
    mine.onTrigger = [](TriggerLog&, Collider& other) { DestroyNow(other.Owner()); };
    MoveShip(0.5f);
    w.Step();
    EXPECT_EQ(Entries(), (Lines{"mine.OnTriggerEnter(Ship)"}));
}

TEST_F(PhysicsTrigger, CollidersOfOneObjectNeverReportEachOther) {
    auto& own = ship.Owner().AddComponent<SphereCollider>();
    own.SetTrigger(true);
    // Reaches from x = 7 to 13 around the ship at 10, so it covers the ship's own box but stays
    // far from the mine at the origin.
    own.SetRadius(3);
    w.Step(2);
    EXPECT_EQ(Entries(), Lines{});
}

// Touching is decided on the shapes, not their bounding boxes: each case has overlapping boxes.
TEST(PhysicsTriggerShapes, OverlapIsConfirmedOnTheShapes) {
    struct Case {
        const char* what;
        std::function<Collider&(TestWorld&)> other;  // placed against a trigger box of size 2 at the origin
        bool touches;
    };
    // The inner lambda copies the position because it runs later, in the loop, when this call's
    // parameter is gone.
    auto ball = [](Vec3 at) {
        return [=](TestWorld& w) -> Collider& { return AddCollider<SphereCollider>(w, "Other", at); };
    };
    auto box = [](Vec3 at, Vec3 euler) {
        return [=](TestWorld& w) -> Collider& { return AddCollider<BoxCollider>(w, "Other", at, euler); };
    };
    auto capsule = [](Vec3 at, Vec3 euler) {
        return [=](TestWorld& w) -> Collider& { return AddCollider<CapsuleCollider>(w, "Other", at, euler); };
    };
    // The trigger box ends at 1 on each axis and the balls have radius 0.5. At (1.4, 1.4) a ball's
    // centre is sqrt(0.4² + 0.4²) = 0.57 from the edge, a miss, though its bounding box begins at
    // 0.9. At 1.3 the distance is 0.42, a hit.
    const Case cases[] = {
        {"ball against a face", ball({1.45f, 0, 0}), true},
        {"ball off a corner", ball({1.4f, 1.4f, 0}), false},
        {"ball on a corner", ball({1.3f, 1.3f, 0}), true},
        {"turned box off a corner", box({1.4f, 0, 1.4f}, {0, 45, 0}), false},
        {"turned box over a corner", box({1.3f, 0, 1.3f}, {0, 45, 0}), true},
        {"lying capsule off an edge", capsule({1.45f, 1.45f, 0}, {90, 0, 0}), false},
        {"lying capsule over an edge", capsule({1.3f, 1.3f, 0}, {90, 0, 0}), true},
    };
    for (const Case& c : cases) {
        TestWorld w(0.02);
        auto& trigger = AddCollider<BoxCollider>(w, "Trigger", {});
        trigger.SetSize({2, 2, 2});
        trigger.SetTrigger(true);
        trigger.Owner().AddComponent<TriggerLog>().tag = "trigger";
        c.other(w);
        w.Step(2);
        // The other object has no listener, so a touch gives one line rather than two. Nothing
        // here clears the journal, so the count relies on it being empty when a new world starts.
        EXPECT_EQ(Entries().size(), c.touches ? 1u : 0u) << c.what;
    }
}

TEST(PhysicsTriggerShapes, CapsulesAndBallsMeetAtTheSumOfTheirRadii) {
    const std::pair<float, bool> gaps[] = {{0.98f, true}, {1.02f, false}};
    for (auto [gap, touches] : gaps) {
        TestWorld w(0.02);
        auto& a = AddCollider<CapsuleCollider>(w, "A", {});
        a.SetTrigger(true);
        a.Owner().AddComponent<TriggerLog>().tag = "a";
        // Raised by 0.7, B still has its straight part beside A's, so the distance between the two
        // axes is exactly the gap: 0.98 is under 0.5 + 0.5 and touches, 1.02 does not.
        AddCollider<CapsuleCollider>(w, "B", {gap, 0.7f, 0});
        AddCollider<SphereCollider>(w, "C", {0, 0.5f + gap, 0});  // off the top end ball
        w.Step(2);
        EXPECT_EQ(Entries(), touches ? (Lines{"a.OnTriggerEnter(B)", "a.OnTriggerEnter(C)"}) : Lines{}) << gap;
    }
}

}  // namespace
}  // namespace kv::test
