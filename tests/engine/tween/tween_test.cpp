// Tweens of values through a getter and a setter: timing, start values, loops, callbacks, failures and
// the pool behind the handles.

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/tween/tween_service.h"
#include "tests/support/test_world.h"

namespace kv::test {
namespace {

/// Frames of 0.1 s, and a float that the tweens animate while counting the writes.
class TweenTest : public ::testing::Test {
protected:
    // w is declared ahead of service because members are initialised in declaration order and the
    // service reference is taken out of w's runtime.
    TweenTest() : w(0.1), service(w.runtime.GetService<TweenService>()) {}

    // Getter and setter work on the fixture's x, so all tweens made here share one value and one
    // write count. The setter is not declared with SetWrites, so two running at once both write in
    // each frame. A link, when given, ties the tween's life to that object.
    Tween FloatTo(float end, float duration, Object* link = nullptr) {
        return Tweens::To([this] { return x; }, [this](float v) { x = v, ++writes; }, end, duration, link);
    }

    TestWorld w;
    TweenService& service;
    float x = 0;
    int writes = 0;
    int completions = 0;
};

TEST_F(TweenTest, DefaultEasingIsOutQuadAndTheEndIsWrittenExactlyThenCompletes) {
    x = 0.1f;
    FloatTo(0.7f, 1.0f).OnComplete([this] { ++completions; });
    w.Step(5);
    // Five frames of 0.1 s are half the duration. OutQuad gives 1 - 0.5 * 0.5 = 0.75 there, so x
    // stands at 0.1 + 0.6 * 0.75 = 0.55.
    EXPECT_NEAR(x, 0.1f + 0.6f * 0.75f, 1e-5f);
    w.Step(4);
    EXPECT_EQ(completions, 0);
    w.Step(1);
    EXPECT_EQ(x, 0.7f);  // bit for bit, not 0.1 + 0.6
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(service.ActiveCount(), 0u);
    // Kept so that the extra frames below show that an ended tween neither writes nor completes a
    // second time.
    const int writesAtEnd = writes;
    w.Step(3);
    EXPECT_EQ(writes, writesAtEnd);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenStartsAfterItsDelay) {
    x = 0;
    FloatTo(10, 1).SetDelay(0.3f).SetEase(Ease::Linear);
    w.Step(2);
    x = 4;  // changed during the delay: the tween starts from here
    w.Step(1);  // the delay ends now; the start value is written
    EXPECT_EQ(x, 4.0f);
    // The two frames spent in the delay wrote nothing; this single write is the start value.
    EXPECT_EQ(writes, 1);
    w.Step(5);
    // Half of the second has run since the delay ended, so x is half way from 4 to 10. Had the
    // start been read at creation, it would be 5.
    EXPECT_NEAR(x, 7.0f, 1e-4f);
    w.Step(5);
    EXPECT_EQ(x, 10.0f);
}

TEST_F(TweenTest, ElapsedCountsFromTheStartAfterTheDelay) {
    Tween t = FloatTo(1, 2).SetDelay(0.2f);
    w.Step(1);
    EXPECT_EQ(t.Elapsed(), 0.0f);
    w.Step(4);
    // Five frames make 0.5 s, of which the first 0.2 s were delay.
    EXPECT_NEAR(t.Elapsed(), 0.3f, 1e-5f);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
    x = 5;
    FloatTo(3, 0.5f).SetRelative();
    w.Step(5);
    // The end given is 3 and the start read is 5, so the tween finishes at 5 + 3.
    EXPECT_EQ(x, 8.0f);
}

TEST_F(TweenTest, LoopsRepeatAndCompleteOnceAtTheVeryEnd) {
    struct Case {
        LoopType type;
        int loops;
        std::vector<std::pair<int, float>> framesAndValues;  // after this many frames of 0.25 s
        float last;
    };
    // One loop is 1 s, or four frames. Frame 5 is 0.25 s into the second loop: Restart shows 0.25
    // again, while Yoyo is on its way back at 0.75. Incremental starts its second loop from 1, so
    // frame 6 shows 1.5. Yoyo ends at the start value after an even number of loops and at the end
    // value after an odd one.
    const Case cases[] = {
        {LoopType::Restart, 3, {{1, 0.25f}, {5, 0.25f}, {11, 0.75f}}, 1.0f},
        {LoopType::Yoyo, 2, {{1, 0.25f}, {5, 0.75f}, {7, 0.25f}}, 0.0f},
        {LoopType::Yoyo, 3, {{6, 0.5f}, {10, 0.5f}}, 1.0f},
        {LoopType::Incremental, 2, {{2, 0.5f}, {6, 1.5f}}, 2.0f},
    };
    for (const Case& c : cases) {
        // Packs type and loop count into one number, readable as long as the loop counts stay
        // below 10.
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.loops);
        TestWorld world(0.25);
        float v = 0;
        int done = 0;
        Tweens::To([&] { return v; }, [&](float nv) { v = nv; }, 1.0f, 1.0f)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnComplete([&] { ++done; });
        int frame = 0;
        for (const auto& [at, expected] : c.framesAndValues) {
            // The frames in the table are counted from the start, so only the difference to the
            // last one checked is stepped.
            world.Step(at - frame);
            frame = at;
            EXPECT_NEAR(v, expected, 1e-5f) << "after frame " << at;
        }
        // Stops one frame short of the end, so that the next single step must be the one that
        // completes. With Restart the last check is at frame 11 of 12, and this steps no frames.
        world.Step(4 * c.loops - 1 - frame);
        EXPECT_EQ(done, 0);
        world.Step(1);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(v, c.last);
        world.Step(8);
        EXPECT_EQ(done, 1);
    }
}

TEST_F(TweenTest, InfiniteLoopsKeepRunningUntilKilled) {
    Tween t = FloatTo(1, 0.5f).SetLoops(-1, LoopType::Yoyo).OnComplete([this] { ++completions; });
    // Ten seconds, or twenty loops of 0.5 s.
    w.Step(100);
    EXPECT_TRUE(t.IsActive());
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(service.ActiveCount(), 0u);
}

TEST_F(TweenTest, CompleteJumpsToTheEndAndKillDoesNot) {
    x = 0;
    Tween a = FloatTo(10, 5).OnComplete([this] { ++completions; });
    w.Step(1);
    a.Complete();
    // No frame has run since Complete, so the end value and the callback both came from within
    // that call.
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(a.IsActive());
    a.Complete();  // an ended tween: nothing
    EXPECT_EQ(completions, 1);

    float y = 0;
    int killed = 0;
    Tween b = Tweens::To([&] { return y; }, [&](float v) { y = v; }, 10.0f, 5.0f).OnComplete([&] { ++killed; });
    w.Step(1);
    const float before = y;
    b.Kill();
    w.Step(5);
    EXPECT_EQ(y, before);
    EXPECT_EQ(killed, 0);

    // Kill(true) completes first, even a tween still in its delay.
    float z = 1;
    Tweens::To([&] { return z; }, [&](float v) { z = v; }, 3.0f, 1.0f).SetDelay(2).Kill(true);
    EXPECT_EQ(z, 3.0f);
}

TEST_F(TweenTest, StandsStillAtTimeScaleZeroWhileUnscaledTweensRun) {
    float game = 0, real = 0;
    Tweens::To([&] { return game; }, [&](float v) { game = v; }, 1.0f, 1.0f);
    Tween unscaled = Tweens::To([&] { return real; }, [&](float v) { real = v; }, 1.0f, 1.0f).SetUnscaled();
    Time::SetTimeScale(0);
    w.Step(10);
    EXPECT_EQ(game, 0.0f);
    EXPECT_EQ(real, 1.0f);
    EXPECT_FALSE(unscaled.IsActive());
    // Back to normal before the next steps, so the scaled tween now gets its first 0.5 s. It shows
    // 0.75, which means that none of the standstill was counted.
    Time::SetTimeScale(1);
    w.Step(5);
    EXPECT_NEAR(game, 0.75f, 1e-5f);
}

TEST_F(TweenTest, TweensAdvanceInCreationOrder) {
    float seenByFirst = 0;
    // Both tweens are due in the tenth frame. The first writes 10 and runs its callback before the
    // second has its turn, so the callback still sees 10.
    FloatTo(10, 1).OnComplete([&] { seenByFirst = x; });
    FloatTo(-10, 1);
    w.Step(10);
    EXPECT_EQ(seenByFirst, 10.0f);  // its own last write; the later tween writes after it
    EXPECT_EQ(x, -10.0f);
}

TEST_F(TweenTest, AsTweensEndAndTheirSlotsAreReusedTheOthersStillWriteOnceAFrameInCreationOrder) {
    // Each tween logs its number when it writes; numbers grow with creation, so every frame's log must be
    // the live tweens' numbers in increasing order, each once.
    std::vector<int> order;
    std::vector<std::pair<int, Tween>> live;
    int made = 0;
    auto make = [&] {
        const int id = made++;
        // The 100 s duration outlasts the test, so tweens end only where the loop below ends them.
        live.push_back({id, Tweens::To([] { return 0.0f; }, [&order, id](float) { order.push_back(id); }, 1.0f, 100.0f)});
    };
    for (int i = 0; i < 40; ++i) make();
    for (int frame = 0; frame < 30; ++frame) {
        // End a few (killed, or completed with their last write in this frame's log), then make as many,
        // which take the freed slots.
        for (size_t k = static_cast<size_t>(frame) % 3; k < live.size(); k += 5) {
            // Steps of 5 alternate between even and odd positions, so each frame kills four tweens
            // and completes four of the 40.
            if (k % 2) live[k].second.Kill();
            else live[k].second.Complete();
        }
        // Complete has just logged a last write for each tween it ended; those must not count as
        // writes of the coming frame.
        order.clear();
        std::erase_if(live, [](const auto& e) { return !e.second.IsActive(); });
        // Taken before the loop, since make appends to live. Erasing keeps the order and new
        // numbers go at the back, so live stays sorted by creation.
        const size_t ended = 40 - live.size();
        for (size_t i = 0; i < ended; ++i) make();
        w.Step(1);
        std::vector<int> expected;
        for (const auto& e : live) expected.push_back(e.first);
        ASSERT_EQ(order, expected) << "frame " << frame;
    }
    EXPECT_EQ(service.ActiveCount(), 40u);
}

TEST_F(TweenTest, TweenMadeInACompletionCallbackStartsNextFrame) {
    float y = 0;
    int yWrites = 0;
    FloatTo(1, 0.1f).OnComplete([&] {
        Tweens::To([&] { return y; }, [&](float v) { y = v, ++yWrites; }, 1.0f, 1.0f);
    });
    w.Step(1);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(yWrites, 0);
    // The finished tween is gone, and the one made in its callback counts already although it has
    // not written yet.
    EXPECT_EQ(service.ActiveCount(), 1u);
    w.Step(1);
    EXPECT_EQ(yWrites, 1);
    EXPECT_NEAR(y, 0.19f, 1e-5f);  // a whole frame of its own: OutQuad(0.1)
}

TEST_F(TweenTest, FailingCompletionIsLoggedAndOthersGoOn) {
    FloatTo(1, 0.2f).OnComplete([] { throw std::runtime_error("boom"); });
    float y = 0;
    int yDone = 0;
    Tweens::To([&] { return y; }, [&](float v) { y = v; }, 2.0f, 0.5f).OnComplete([&] { ++yDone; });
    w.Step(5);
    EXPECT_TRUE(w.log.Contains(LogLevel::Error, {"tween", "boom"}));
    // The end value was written before the callback threw, so the failure does not cost the tween
    // its last write.
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(yDone, 1);
}

TEST_F(TweenTest, FailingSetterEndsItsTweenOnly) {
    int tries = 0;
    int done = 0;
    Tweens::To([] { return 0.0f; }, [&](float) { ++tries, throw std::runtime_error("bad setter"); }, 1.0f, 1.0f)
        .OnComplete([&] { ++done; });
    FloatTo(1, 1);
    w.Step(10);
    // The setter throws on its first write and is not called again in the nine frames that follow,
    // which is also why only one error is logged.
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(w.log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(w.log.Contains(LogLevel::Error, {"tween setter", "bad setter"}));
    EXPECT_EQ(x, 1.0f);
}

TEST_F(TweenTest, LinkedObjectDestroyedEndsTheTweenWithoutCompletion) {
    SceneObject& owner = w.Create("Label");
    auto& label = owner.AddComponent<Recorder>();
    FloatTo(1, 1, &label).OnComplete([this] { ++completions; });
    Tween other = FloatTo(1, 2);
    w.Step(3);
    const int writesBefore = writes;
    // Destroying the owner takes its component, the linked object, along. This happens between
    // frames, so the linked tween has no write left in the ten frames that follow.
    DestroyNow(owner);
    w.Step(10);
    EXPECT_EQ(writes, writesBefore + 10);  // only the other tween writes
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(other.IsActive());
}

TEST_F(TweenTest, KillByObjectEndsOnlyItsTweens) {
    SceneObject& a = w.Create("A");
    SceneObject& b = w.Create("B");
    Tween byArgument = FloatTo(1, 1, &a);
    Tween byLink = FloatTo(1, 1).SetLink(a);
    Tween onPlacement = Tweens::Move(a.Place(), Vec3{1, 0, 0}, 1);
    Tween onB = Tweens::Move(b.Place(), Vec3{1, 0, 0}, 1);
    // Counts the tween linked by argument, the one linked by SetLink and the one moving the
    // object's placement, which is tied to the object without an explicit link.
    EXPECT_EQ(Tweens::Kill(a), 3);
    EXPECT_FALSE(byArgument.IsActive() || byLink.IsActive() || onPlacement.IsActive());
    EXPECT_TRUE(onB.IsActive());
    Tweens::KillAll();
    EXPECT_EQ(service.ActiveCount(), 0u);
}

TEST_F(TweenTest, OldHandlesNeverReachAReusedSlot) {
    Tween first = FloatTo(1, 0.1f);
    w.Step(1);
    ASSERT_FALSE(first.IsActive());
    float y = 0;
    Tween second = Tweens::To([&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f);
    first.Kill();
    // If this reached the second tween, it would loop for ever and still be active after its 1 s;
    // the last check on second would then fail.
    first.SetEase(Ease::Linear).SetLoops(-1);
    EXPECT_TRUE(second.IsActive());
    w.Step(10);
    EXPECT_EQ(y, 1.0f);
    EXPECT_FALSE(second.IsActive());
    EXPECT_FALSE(Tween{}.IsActive());
}

TEST_F(TweenTest, KillingItselfFromItsOwnSetterIsSafe) {
    Tween self;
    float y = 0;
    // The setter captures self by reference and first runs in a later frame, when self already
    // holds the handle. The first write is 0.19, and no further one follows it.
    self = Tweens::To([&] { return y; }, [&](float v) { y = v, self.Kill(); }, 1.0f, 1.0f);
    w.Step(3);
    EXPECT_FALSE(self.IsActive());
    EXPECT_GT(y, 0.0f);
    EXPECT_LT(y, 1.0f);
}

TEST_F(TweenTest, VectorAndColourTweensMixEveryChannel) {
    Vec2 v2{0, 10};
    Vec3 v3{1, 2, 3};
    Rgba c = Rgba::Clear();
    Tweens::To([&] { return v2; }, [&](Vec2 v) { v2 = v; }, Vec2{10, 0}, 1).SetEase(Ease::Linear);
    Tweens::To([&] { return v3; }, [&](Vec3 v) { v3 = v; }, Vec3{3, 2, 1}, 1).SetEase(Ease::Linear);
    Tweens::To([&] { return c; }, [&](Rgba v) { c = v; }, Rgba::White(), 1).SetEase(Ease::Linear);
    w.Step(5);
    EXPECT_EQ(v2, (Vec2{5, 5}));
    EXPECT_EQ(v3, (Vec3{2, 2, 2}));
    EXPECT_EQ(c, (Rgba{0.5f, 0.5f, 0.5f, 0.5f}));
}

}  // namespace
}  // namespace kv::test
