// Timed routines: their waits, their frame slots, and their end with their owner.

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace kv::test {
namespace {

using Lines = std::vector<std::string>;

/// Starts the routines the tests give it and notes what they see.
class Runner : public Component {
    KV_COMPONENT(Runner)
public:
    std::vector<std::string> notes;
    int ticks = 0;

    // "begin" is noted before the first wait, so a test can see whether the body already runs
    // inside StartRoutine. The frame number in the second note tells in which frame the wait
    // ended.
    Routine WaitGame(double seconds) {
        notes.push_back("begin");
        co_await WaitSeconds{seconds};
        notes.push_back("game@" + std::to_string(Time::FrameCount()));
    }
    Routine WaitReal(double seconds) {
        co_await WaitRealtime{seconds};
        notes.push_back("real@" + std::to_string(Time::FrameCount()));
    }
    // Has no end of its own: it leaves the running count when something stops it, which is what
    // the tests on stopping rely on. The wait must stay inside the loop, since it is the one point
    // where control goes back to the engine.
    Routine Ticker() {
        for (;;) {
            co_await NextFrame{};
            ++ticks;
        }
    }
    Routine PhysicsThenEnd(std::vector<std::string>* order) {
        co_await WaitPhysicsStep{};
        order->push_back("routine.physics");
        co_await WaitEndOfFrame{};
        order->push_back("routine.end");
    }
    Routine Fails() {
        co_await NextFrame{};
        throw std::runtime_error("routine broke");
    }
    // Writes through the caller's counter at each opening, so the counter has to outlive the
    // routine or the routine has to be stopped first.
    Routine Interval(double seconds, int* count) {
        for (;;) {
            co_await WaitSeconds{seconds};
            ++*count;
        }
    }
    // Takes a pointer because the handle does not exist yet when the routine is created. The first
    // wait gives the caller time to store what StartRoutine returns; only then can the routine
    // stop itself by it.
    Routine StopsItself(RoutineHandle* self) {
        co_await NextFrame{};
        StopRoutine(*self);
        notes.push_back("after stop");  // the routine runs to its next wait, then ends
        co_await NextFrame{};
        notes.push_back("never");
    }
};

class RoutineTest : public ::testing::Test {
protected:
    // Frames of 0.1 s: every frame number and count expected of `w` below rests on this step.
    RoutineTest() : w(0.1) {
        obj = &w.Create("Owner");
        runner = &obj->AddComponent<Runner>();
    }
    TestWorld w;
    SceneObject* obj;
    Runner* runner;
};

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWait) {
    // 0.25 s lies between two frames: after two frames 0.2 s have passed and the wait holds, after
    // the third 0.3 s have passed and it opens, hence "game@3".
    RoutineHandle h = runner->StartRoutine(runner->WaitGame(0.25));
    EXPECT_EQ(runner->notes, (Lines{"begin"}));
    EXPECT_TRUE(w.runtime.Routines().IsRunning(h));
    w.Step(2);  // 0.2 s
    EXPECT_EQ(runner->notes.size(), 1u);
    w.Step(1);  // 0.3 s
    EXPECT_EQ(runner->notes, (Lines{"begin", "game@3"}));
    EXPECT_FALSE(w.runtime.Routines().IsRunning(h));
}

// Both waits are 0.15 s. The real-time one opens in frame 2, at 0.2 s. The other gains nothing in
// the five frames at scale 0, then needs two more frames to pass 0.15 s and opens in frame 7.
TEST_F(RoutineTest, GameTimeWaitsStandStillAtTimeScaleZeroRealTimeWaitsPass) {
    runner->StartRoutine(runner->WaitGame(0.15));
    runner->StartRoutine(runner->WaitReal(0.15));
    Time::SetTimeScale(0);
    w.Step(5);
    EXPECT_EQ(runner->notes, (Lines{"begin", "real@2"}));
    Time::SetTimeScale(1);
    w.Step(2);
    EXPECT_EQ(runner->notes, (Lines{"begin", "real@2", "game@7"}));
}

TEST_F(RoutineTest, IntervalsDoNotDriftOverManyFrames) {
    // 1/60 frames and a 0.5 s interval: after 60 s exactly 120 openings, not 119.
    TestWorld fine(1.0 / 60.0);
    auto& r = fine.Create("Cannon").AddComponent<Runner>();
    int count = 0;
    // 0.5 s is 30 of these frames, and 1/60 has no exact binary form. Were each opening a frame
    // late and the next wait counted from there, openings would lie 31 frames apart and 3600
    // frames would hold only 116.
    r.StartRoutine(r.Interval(0.5, &count));
    fine.Step(3600);
    EXPECT_EQ(count, 120);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrameStartingNextFrame) {
    runner->StartRoutine(runner->Ticker());
    EXPECT_EQ(runner->ticks, 0);
    w.Step(3);
    EXPECT_EQ(runner->ticks, 3);
}

TEST_F(RoutineTest, PhysicsAndEndOfFrameWaitsResumeInTheirSlots) {
    TestWorld p(0.02);  // one physics step per frame
    auto& rec = p.Create("Rec").AddComponent<Recorder>();
    rec.tag = "rec";
    // Puts the Runner on the object that already carries the Recorder, so both belong to the same
    // owner.
    auto& r = p.runtime.FindFirst<Recorder>()->Owner().AddComponent<Runner>();
    // One frame runs before the journal is cleared, which keeps start-up steps out of the list.
    // What is left is a single ordinary frame.
    p.Step();
    Recorder::journal.clear();
    // The routine writes into the Recorder's own journal, so one list shows its turns between the
    // component's steps.
    r.StartRoutine(r.PhysicsThenEnd(&Recorder::journal));
    p.Step();
    EXPECT_EQ(Recorder::journal, (Lines{"rec.OnPhysicsStep", "routine.physics", "rec.OnUpdate", "rec.OnLateUpdate",
                                        "routine.end"}));
}

TEST_F(RoutineTest, DeactivationStopsRoutinesDisablingTheComponentDoesNot) {
    runner->StartRoutine(runner->Ticker());
    w.Step();
    runner->SetEnabled(false);
    w.Step();
    EXPECT_EQ(runner->ticks, 2);  // a disabled component's routines go on
    runner->SetEnabled(true);
    obj->SetActive(false);
    // Read with no frame in between: deactivation has to stop the routines at once, not at the
    // next step.
    EXPECT_EQ(w.runtime.Routines().RunningCount(), 0u);
    obj->SetActive(true);
    w.Step(2);
    EXPECT_EQ(runner->ticks, 2);  // not restarted by reactivation
}

// The child itself is never switched off here. Its routine must end because a parent above it
// became inactive.
TEST_F(RoutineTest, DeactivatingAnAncestorStopsDescendantRoutines) {
    SceneObject& child = obj->CreateChild("Turret");
    auto& turret = child.AddComponent<Runner>();
    turret.StartRoutine(turret.Ticker());
    obj->SetActive(false);
    EXPECT_EQ(w.runtime.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, DestructionStopsRoutinesAndStartOnInactiveIsRefused) {
    runner->StartRoutine(runner->Ticker());
    w.runtime.Destroy(*obj);
    // The count is read after a frame, so the test does not ask for zero the moment Destroy
    // returns.
    w.Step();
    EXPECT_EQ(w.runtime.Routines().RunningCount(), 0u);

    SceneObject& sleeping = w.Create("Sleeping");
    sleeping.SetActive(false);
    auto& r = sleeping.AddComponent<Runner>();
    RoutineHandle h = r.StartRoutine(r.Ticker());
    // A refused start is reported twice: the handle comes back empty, for the calling code, and
    // the log names the object.
    EXPECT_FALSE(h);
    EXPECT_TRUE(w.log.Contains(LogLevel::Error, {"routine", "'Sleeping'", "not active"}));
}

TEST_F(RoutineTest, StopByHandleAndStopFromInside) {
    int count = 0;
    // The interval equals one frame, so the counter grows by one each frame: two after two frames,
    // and still two after three more once the routine is stopped.
    RoutineHandle h = runner->StartRoutine(runner->Interval(0.1, &count));
    w.Step(2);
    // StopRoutine also empties the handle it is given, which the next check reads. That makes the
    // second call further down harmless.
    runner->StopRoutine(h);
    EXPECT_FALSE(h);
    w.Step(3);
    EXPECT_EQ(count, 2);
    runner->StopRoutine(h);  // an empty handle does nothing

    RoutineHandle self;
    self = runner->StartRoutine(runner->StopsItself(&self));
    w.Step(3);
    EXPECT_EQ(runner->notes, (Lines{"after stop"}));
}

// A stopped routine's wait never comes back, not even through the slot a new routine takes over, and the
// waits that live resume in the order they began, however many were stopped around them while game time
// stood still.
TEST_F(RoutineTest, StoppedWaitsStayStoppedAndTheOthersKeepTheirTurns) {
    std::vector<int> order;
    struct Tagged : Component {
        KV_COMPONENT(Tagged)
    public:
        // The tag tells who resumed: negative tags belong to waits that get stopped and must not
        // appear in the list, positive ones to those that live.
        Routine Wait(double seconds, int tag, std::vector<int>* out) {
            co_await WaitSeconds{seconds};
            out->push_back(tag);
        }
    };
    auto& t = obj->AddComponent<Tagged>();
    RoutineHandle stopped = t.StartRoutine(t.Wait(0.3, -1, &order));
    t.StopRoutine(stopped);
    t.StartRoutine(t.Wait(0.1, 1, &order));  // takes the freed slot, with a shorter wait
    Time::SetTimeScale(0);
    // With game time still, all waits of 0.05 s begun here fall due at the same moment. The live
    // one starts in the middle, at i = 250, so it has stopped waits both before and after it.
    for (int i = 0; i < 500; ++i) {
        RoutineHandle h = t.StartRoutine(t.Wait(0.05, -2, &order));
        if (i == 250) t.StartRoutine(t.Wait(0.05, 2, &order));
        t.StopRoutine(h);
        w.Step();
    }
    EXPECT_TRUE(order.empty()) << "game time stood still";
    EXPECT_EQ(w.runtime.Routines().RunningCount(), 2u);
    Time::SetTimeScale(1);
    // The first frame of 0.1 s makes both live waits due together. Tag 2 has the shorter wait, yet
    // tag 1 began earlier and goes first. Five frames also pass the 0.3 s of the first stopped
    // wait, which would show as -1 if it came back.
    w.Step(5);
    EXPECT_EQ(order, (std::vector<int>{1, 2})) << "both live waits, in the order they began, nothing stopped";
    EXPECT_EQ(w.runtime.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, ThrowingRoutineIsLoggedWithItsOwnerAndEnds) {
    runner->StartRoutine(runner->Fails());
    // Started after the failing routine, so it shows that the exception harms no other: it ticks
    // in all three frames and is the one routine left running.
    runner->StartRoutine(runner->Ticker());
    w.Step(3);
    EXPECT_TRUE(w.log.Contains(LogLevel::Error, {"routine", "'Owner'", "Runner", "routine broke"}));
    EXPECT_EQ(w.runtime.Routines().RunningCount(), 1u);
    EXPECT_EQ(runner->ticks, 3);
}

}  // namespace
}  // namespace kv::test
