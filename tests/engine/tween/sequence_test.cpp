// Sequences: appended and joined steps on one timeline, its easing, callbacks, intervals, loops, links.

#include <gtest/gtest.h>

#include "engine/tween/tween_service.h"
#include "tests/support/test_world.h"

namespace kv::test {
namespace {

using Lines = std::vector<std::string>;

/// Frames of 0.1 s and a few floats for the steps to animate.
class TweenSequence : public ::testing::Test {
protected:
    // The service reference comes out of w, so w must stay declared before it: members are
    // initialised in that order.
    TweenSequence() : w(0.1), service(w.runtime.GetService<TweenService>()) {}

    // Both lambdas hold the float by reference, so it must outlive the tween. The start value is
    // not taken here; the getter supplies it when the tween begins.
    static Tween Linear(float& value, float end, float duration) {
        return Tweens::To([&value] { return value; }, [&value](float v) { value = v; }, end, duration)
            .SetEase(Ease::Linear);
    }
    // Tags a note with the current frame, so that one comparison checks both the order and the
    // time of the callbacks.
    std::string At(const char* what) const { return std::string(what) + "@" + std::to_string(Time::FrameCount()); }

    TestWorld w;
    TweenService& service;
    float x = 0, y = 0, z = 0;
    Lines notes;
};

TEST_F(TweenSequence, AppendedAndJoinedStepsFollowTheEasedTimeline) {
    kv::Sequence s = Tweens::Sequence()
                         .Join(Linear(x, 10, 1))
                         .Join(Linear(y, 4, 0.5f))
                         .Append(Linear(x, 20, 1))  // after everything so far: at 1 s, from 10
                         .Join(Linear(y, 0, 1))     // with the step just appended
                         .SetEase(Ease::InQuad)
                         .OnComplete([this] { notes.push_back(At("done")); });
    EXPECT_EQ(s.Duration(), 2.0f);
    // Worked for frame 15: elapsed 1.5 s gives 2 x 0.75^2 = 1.125 s on the timeline, 0.125 s into
    // the second pair, so x = 10 + 10 x 0.125 = 11.25 and y = 4 - 4 x 0.125 = 3.5.
    struct Expect {
        int frame;
        float x, y;
    };
    // Timeline time is 2 x InQuad(elapsed / 2).
    const Expect expected[] = {{5, 1.25f, 1.0f}, {10, 5.0f, 4.0f}, {15, 11.25f, 3.5f}, {20, 20.0f, 0.0f}};
    int frame = 0;
    for (const Expect& e : expected) {
        // The table holds absolute frames, so only the difference is stepped.
        w.Step(e.frame - frame);
        frame = e.frame;
        EXPECT_NEAR(x, e.x, 1e-4f) << "frame " << e.frame;
        EXPECT_NEAR(y, e.y, 1e-4f) << "frame " << e.frame;
    }
    // The last value is exact, although the frames before it are compared with a tolerance.
    EXPECT_EQ(x, 20.0f);
    EXPECT_EQ(notes, (Lines{"done@20"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequence, AStepReadsItsStartWhenTheTimelineReachesIt) {
    // The second step begins at 1 s, which is frame 10.
    Tweens::Sequence().Append(Linear(x, 1, 1)).Append(Linear(z, 10, 1));
    w.Step(5);
    z = 6;  // before the second step starts
    w.Step(4);
    EXPECT_EQ(z, 6.0f);  // not written before it is reached
    // Frame 15 is half-way through the second step: 6 + (10 - 6) / 2 = 8. A start read when the
    // step was made would give 5.
    w.Step(6);
    EXPECT_NEAR(z, 8.0f, 1e-4f);
}

TEST_F(TweenSequence, CallbacksAndIntervalsRunAtTheirTimes) {
    float v = 0;
    Tweens::Sequence()
        .AppendInterval(0.5f)
        .AppendCallback([this] { notes.push_back(At("a")); })
        .Join(Linear(v, 1, 0.2f))  // starts with the callback
        .AppendInterval(0.3f)  // after the end of the timeline so far, 0.7 s
        .AppendCallback([this] { notes.push_back(At("b")); })
        .OnComplete([this] { notes.push_back(At("done")); });
    w.Step(4);
    EXPECT_TRUE(notes.empty());
    w.Step(2);
    // The joined step runs from 0.5 s to 0.7 s, so frame 6 is half-way through it.
    EXPECT_NEAR(v, 0.5f, 1e-4f);
    w.Step(3);
    EXPECT_EQ(notes, (Lines{"a@5"}));
    w.Step(1);
    // The interval ends at 0.7 + 0.3 = 1.0 s. A callback at the very end of the timeline still
    // runs, and before OnComplete.
    EXPECT_EQ(notes, (Lines{"a@5", "b@10", "done@10"}));
}

TEST_F(TweenSequence, SinkingShipSequenceEndsByDestroyingItsObject) {
    SceneObject& ship = w.Create("Ship");
    Placement& p = ship.Place();
    // Turns false once the ship is destroyed, so it can be asked after the plain references to the
    // ship are dead.
    Ref<SceneObject> alive(ship);
    Tweens::Sequence()
        .Join(Tweens::Rotate(p, Vec3{-30, 0, 0}, 1).SetEase(Ease::OutQuint))
        .Join(Tweens::Move(p, Vec3{0, -1, 0}, 1).SetEase(Ease::InQuint))
        .Append(Tweens::Move(p, Vec3{0, 0, 0}, 0.5f))
        .Join(Tweens::Scale(p, 0.0f, 0.5f))
        .SetLink(ship)
        .OnComplete([&ship] { Destroy(ship); });
    // Frame 10 closes the first pair exactly on its ends, and the scale has not been touched yet.
    w.Step(10);
    EXPECT_EQ(p.Position(), (Vec3{0, -1, 0}));
    EXPECT_EQ(p.Rotation(), Quat::Euler(-30, 0, 0));
    EXPECT_EQ(p.LocalScale(), Vec3::One());
    w.Step(3);
    // Frame 13 is 0.3 s into a 0.5 s step. No ease was set, so the default OutQuad applies: 1 -
    // 0.4^2 = 0.84.
    const float up = Evaluate(Ease::OutQuad, 0.6f);
    EXPECT_EQ(p.Position(), (Vec3{0, -1 + up, 0}));
    EXPECT_EQ(p.LocalScale(), (Vec3::One() * (1 - up)));
    w.Step(1);
    EXPECT_TRUE(alive);
    // In frame 15 the callback destroys the object its own sequence is linked to, and the sequence
    // must still finish and leave the service.
    w.Step(1);
    EXPECT_FALSE(alive);
    EXPECT_EQ(service.ActiveCount(), 0u);
}

TEST_F(TweenSequence, EndsWithItsLinkedObjectWithoutCompleting) {
    SceneObject& pickup = w.Create("Pickup");
    SceneObject& collector = w.Create("Collector");
    collector.Place().SetPosition({0, 0, 10});
    int done = 0;
    kv::Sequence s = Tweens::Sequence()
                         .Join(Tweens::Move(pickup.Place(), collector.Place().Position(), 1))
                         .Join(Tweens::Scale(pickup.Place(), 0.5f, 1))
                         .SetLink(pickup)
                         .SetLink(collector)  // the last link wins
                         .SetEase(Ease::InSine)
                         .OnComplete([&] { ++done; });
    w.Step(3);
    const Vec3 where = pickup.Place().Position();
    // The pickup being moved is still alive; losing the collector alone ends the sequence, because
    // the second SetLink replaced the first.
    DestroyNow(collector);
    w.Step(10);
    EXPECT_FALSE(s.IsActive());
    // The pickup stays where it was: ending through a link neither jumps to the end values nor
    // calls OnComplete.
    EXPECT_EQ(pickup.Place().Position(), where);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(service.ActiveCount(), 0u);
}

TEST_F(TweenSequence, AStepWhoseObjectDiesFallsSilentAndTheRestGoesOn) {
    SceneObject& a = w.Create("A");
    SceneObject& b = w.Create("B");
    int done = 0;
    Tweens::Sequence()
        .Append(Tweens::Move(a.Place(), Vec3{5, 0, 0}, 0.5f))
        .Append(Tweens::Move(b.Place(), Vec3{5, 0, 0}, 0.5f))
        .OnComplete([&] { ++done; });
    w.Step(2);
    // The dead object's step keeps its 0.5 s on the timeline, so the second step still runs from
    // frame 5 to frame 10 and the sequence completes.
    DestroyNow(a);
    w.Step(8);
    EXPECT_EQ(b.Place().Position(), (Vec3{5, 0, 0}));
    EXPECT_EQ(done, 1);
}

TEST_F(TweenSequence, LoopsReplayTheTimeline) {
    struct Case {
        LoopType type;
        float xAtFrame7;
        int callbacksAtFrame7;
        float xAtEnd;
    };
    const Case cases[] = {
        {LoopType::Restart, 0.4f, 1, 1.0f},  // the second loop starts the step from its start again
        {LoopType::Yoyo, 0.6f, 1, 0.0f},     // the second loop plays backward; callbacks run forward only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Each case gets its own world, so the second does not inherit tweens from the first.
        TestWorld world(0.1);
        float v = 0;
        int calls = 0, done = 0;
        Tweens::Sequence()
            .Append(Linear(v, 1, 0.5f))
            .AppendCallback([&] { ++calls; })
            .SetLoops(2, c.type)
            .OnComplete([&] { ++done; });
        world.Step(4);
        EXPECT_NEAR(v, 0.8f, 1e-5f);
        // Frame 7 is 0.2 s into the second loop: 0.2 / 0.5 = 0.4 when restarted, and 1 - 0.4 = 0.6
        // when played backward.
        world.Step(3);
        EXPECT_NEAR(v, c.xAtFrame7, 1e-5f);
        EXPECT_EQ(calls, c.callbacksAtFrame7);
        world.Step(3);
        EXPECT_EQ(v, c.xAtEnd);
        // The callback sits at the end of the timeline, so a restarted loop reaches it again while
        // the backward one does not call it.
        EXPECT_EQ(calls, c.type == LoopType::Restart ? 2 : 1);
        EXPECT_EQ(done, 1);
    }
}

TEST_F(TweenSequence, StepsRunOnlyThroughTheirSequence) {
    Tween step = Linear(x, 1, 0.5f);
    // The delay and the step end together at 1.5 s, which is frame 15 below.
    Tweens::Sequence().Append(step).SetDelay(1);
    EXPECT_EQ(service.ActiveCount(), 1u);  // the sequence; its step is not counted
    EXPECT_TRUE(step.IsActive());
    w.Step(5);
    EXPECT_EQ(x, 0.0f);
    w.Step(10);
    EXPECT_EQ(x, 1.0f);
    EXPECT_FALSE(step.IsActive());
}

TEST_F(TweenSequence, RefusesStepsOnceStartedAndTweensThatRun) {
    kv::Sequence s = Tweens::Sequence().Append(Linear(x, 1, 1));
    Tween running = Linear(y, 1, 1);
    w.Step(1);
    // A late Append is logged, not thrown, and the running sequence carries on.
    s.Append(Linear(z, 1, 1));
    EXPECT_TRUE(w.log.Contains(LogLevel::Error, {"already started"}));
    kv::Sequence fresh = Tweens::Sequence();
    fresh.Append(running);
    EXPECT_TRUE(w.log.Contains(LogLevel::Error, {"has not started"}));
    // The refused tween adds no time to the timeline.
    EXPECT_EQ(fresh.Duration(), 0.0f);
    w.Step(9);
    EXPECT_EQ(y, 1.0f);  // still ran on its own
}

TEST_F(TweenSequence, CompletePlaysTheRestAtOnce) {
    int done = 0;
    kv::Sequence s = Tweens::Sequence()
                         .Append(Linear(x, 1, 1))
                         .AppendCallback([this] { notes.push_back("callback"); })
                         .Append(Linear(y, 2, 1))
                         .OnComplete([&] { ++done; });
    w.Step(2);
    // Called at 0.2 s: the running step jumps to its end, the callback runs, and the step that had
    // not begun still lands on 2. All of it happens inside this call, with no further frame.
    s.Complete();
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(notes, (Lines{"callback"}));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequence, UnscaledSequenceRunsWhileGameTimeStandsStill) {
    Tweens::Sequence().Append(Linear(x, 1, 0.5f)).SetUnscaled();
    Tweens::Sequence().Append(Linear(y, 1, 0.5f));
    // A scale of 0 stops the second sequence, while the first counts unscaled time and ends after
    // 5 x 0.1 s.
    Time::SetTimeScale(0);
    w.Step(5);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 0.0f);
}

}  // namespace
}  // namespace kv::test
