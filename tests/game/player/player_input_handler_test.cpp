// The touch input: the throttle ramp and its Speeding flag, the double-tap detector, and the joystick's
// values handed on each frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "tests/game/player/player_test_support.h"

namespace player_test {
namespace {

// Feeds pointer, key and touch events to the input system, steps the world, and reads back what
// the handler made of them: ramp, Speeding flag, stick values and double taps. Events fed before a
// step are seen by that step, so expected values come from counting frames of 1/64 s. The
// double-tap tables build a new bench for each case, because an earlier press would otherwise arm
// the detector for the next one.
constexpr double kFrame = 1.0 / 64;  // exact in binary, so ramp values and tap gaps compare exactly
constexpr int kSpace = 32;
const kv::Vec2 kMiddle{270, 480};

class PlayerInputTest : public ::testing::Test {
protected:
    PlayerInputTest() { b.AddShip(); }
    Bench b{kFrame};
};

TEST_F(PlayerInputTest, TheRampClimbsWhileHeldFallsAfterReleaseAndStaysWithinZeroToOne) {
    enum Action { Hold, Release, Nothing };
    struct Stage {
        const char* what;
        Action action;
        int frames;
        float curve;
        bool speeding;
    };
    // The stages build on each other, with 1/64 gained or lost a frame: 16 frames reach 0.25, 48
    // more reach 1, and 16 released frames fall back to 0.75. From 0.875 the way down to 0 takes
    // 56 frames, so the 70 of the long release run into the lower limit.
    const Stage script[] = {
        {"a quarter second held", Hold, 16, 0.25f, true},
        {"a full second held", Nothing, 48, 1.0f, true},
        {"held on: clamped at 1, still speeding", Nothing, 10, 1.0f, true},
        {"a quarter second released", Release, 16, 0.75f, false},
        {"pressed again: goes on from where it was", Hold, 8, 0.875f, true},
        {"released for longer than a second", Release, 70, 0.0f, false},
        {"stays at 0", Nothing, 5, 0.0f, false},
    };
    for (const Stage& s : script) {
        // One event opens a stage and its state lasts, so the first press is still down through
        // both Nothing stages that follow it.
        if (s.action == Hold) b.input.FeedPointerDown(kMiddle);
        if (s.action == Release) b.input.FeedPointerUp(kMiddle);
        for (int i = 0; i < s.frames; ++i) {
            b.w.Step();
            ASSERT_GE(b.handler->CurveEvaluator(), 0) << s.what;
            ASSERT_LE(b.handler->CurveEvaluator(), 1) << s.what;
        }
        EXPECT_EQ(b.handler->CurveEvaluator(), s.curve) << s.what;
        EXPECT_EQ(b.handler->Speeding(), s.speeding) << s.what;
    }
}

TEST_F(PlayerInputTest, AnotherKeyHeldWithoutThePointerFreezesTheRamp) {
    b.input.FeedPointerDown(kMiddle);
    b.w.Step(32);
    // Both events arrive before the same step, so no frame passes with nothing held and the ramp
    // stays at its 32/64.
    b.input.FeedKey(kSpace, true);
    b.input.FeedPointerUp(kMiddle);
    b.w.Step(10);
    EXPECT_EQ(b.handler->CurveEvaluator(), 0.5f);
    EXPECT_TRUE(b.handler->Speeding());

    b.input.FeedKey(kSpace, false);
    b.w.Step(8);
    EXPECT_EQ(b.handler->CurveEvaluator(), 0.375f);
    EXPECT_FALSE(b.handler->Speeding());

    // The freeze keeps the flag as well as the value. The first time it was caught while climbing
    // and stayed true; this time it is caught while falling and stays false.
    b.input.FeedKey(kSpace, true);
    b.w.Step(10);
    EXPECT_EQ(b.handler->CurveEvaluator(), 0.375f);
    EXPECT_FALSE(b.handler->Speeding());
}

TEST_F(PlayerInputTest, TheRampStandsStillWhileGameTimeDoes) {
    b.input.FeedPointerDown(kMiddle);
    b.w.Step(16);
    kv::Time::SetTimeScale(0);
    b.w.Step(20);
    EXPECT_EQ(b.handler->CurveEvaluator(), 0.25f);
    // The release is tested too, since the fall has to run on game time just as the climb does.
    b.input.FeedPointerUp(kMiddle);
    b.w.Step(20);
    EXPECT_EQ(b.handler->CurveEvaluator(), 0.25f);
}

TEST_F(PlayerInputTest, HandsOnTheJoystickOfThisFrameAndZeroOnceReleased) {
    b.input.FeedPointerDown({100, 100});
    b.w.Step();
    // A drag of 100 units is full deflection, so moving by (30, 40) gives (0.3, 0.4). The press
    // has a step of its own before the move.
    b.input.FeedPointerMove({130, 140});
    b.w.Step();
    EXPECT_FLOAT_EQ(b.handler->Horizontal(), 0.3f);
    EXPECT_FLOAT_EQ(b.handler->Vertical(), 0.4f);
    EXPECT_EQ(b.handler->Direction(), kv::Vec2(0.3f, 0.4f));

    b.input.FeedPointerUp({130, 140});
    b.w.Step();
    EXPECT_EQ(b.handler->Horizontal(), 0);
    EXPECT_EQ(b.handler->Vertical(), 0);
    EXPECT_EQ(b.handler->Direction(), kv::Vec2::Zero());
    EXPECT_GT(b.handler->CurveEvaluator(), 0);  // the ramp falls on for up to a second
    EXPECT_FALSE(b.handler->Speeding());
}

// Taps at the given frames and returns how often the event was raised. The loop runs one frame
// past the last tap. The subscriber refers to the local counter, so the bench must not be stepped
// again after this returns.
int CountDoubleTaps(Bench& b, const std::vector<int>& tapFrames) {
    int raised = 0;
    b.handler->OnDoubleClicked.Subscribe([&raised] { ++raised; });
    const int last = tapFrames.empty() ? 0 : tapFrames.back();
    for (int f = 0; f <= last + 1; ++f) {
        if (std::find(tapFrames.begin(), tapFrames.end(), f) != tapFrames.end()) b.Tap(kMiddle);
        b.w.Step();
    }
    return raised;
}

TEST(PlayerInputDoubleTap, RaisesOnASecondPressStrictlyWithinTheWindow) {
    struct Case {
        const char* what;
        std::vector<int> tapFrames;  // 16 frames are 0.25 s
        float catchTime;
        int raised;
    };
    // A press raises the event when the one before it armed the detector less than catchTime ago;
    // otherwise it arms the detector itself. With presses at 0, 16 and 20, the first gap is
    // exactly 0.25 s and fails, but the press at 16 stays armed and the one at 20 follows 0.0625 s
    // later.
    const Case cases[] = {
        {"one press", {0}, 0.25f, 0},
        {"two quick presses", {10, 18}, 0.25f, 1},
        {"three quick presses: the third only arms", {0, 4, 8}, 0.25f, 1},
        {"four quick presses", {0, 4, 8, 12}, 0.25f, 2},
        {"exactly the window apart", {0, 16}, 0.25f, 0},
        {"the late press arms for the next", {0, 16, 20}, 0.25f, 1},
        {"just inside the window", {0, 15}, 0.25f, 1},
        {"slow presses", {0, 20, 40, 60}, 0.25f, 0},
        {"a wider authored window", {0, 16}, 0.5f, 1},
    };
    for (const Case& c : cases) {
        Bench b(kFrame);
        b.AddShip();
        b.handler->catchTime = c.catchTime;
        EXPECT_EQ(CountDoubleTaps(b, c.tapFrames), c.raised) << c.what;
    }
}

// The gap is measured in game time, which stands still here, so it is 0 however many frames lie
// between the presses.
TEST(PlayerInputDoubleTap, WithGameTimeStoppedAnyTwoPressesAreADoubleTap) {
    struct Case {
        const char* what;
        std::vector<int> tapFrames;
        float catchTime;
        int raised;
    };
    const Case cases[] = {
        {"seconds apart in real time", {0, 300}, 0.25f, 1},
        {"three presses", {0, 200, 400}, 0.25f, 1},
        // The gap is 0, and it must be strictly below the window.
        {"a window of 0", {0, 200}, 0.0f, 0},
    };
    for (const Case& c : cases) {
        Bench b(kFrame);
        b.AddShip();
        b.handler->catchTime = c.catchTime;
        kv::Time::SetTimeScale(0);
        EXPECT_EQ(CountDoubleTaps(b, c.tapFrames), c.raised) << c.what;
    }
}

TEST_F(PlayerInputTest, APressOnAButtonCountsForTheRampAndTheDoubleTapButNotTheStick) {
    // A sibling of the joystick under the same canvas, created after it, so that the button and
    // not the stick takes the press.
    kv::SceneObject& button = b.w.Create("Skill", &b.joystick->Owner().Parent()->Place());
    button.AddComponent<kv::UiRect>().size = {200, 200};  // the middle of the screen
    button.AddComponent<kv::UiImage>();
    button.AddComponent<kv::UiButton>();
    int raised = 0;
    b.handler->OnDoubleClicked.Subscribe([&raised] { ++raised; });

    b.Tap(kMiddle);
    b.w.Step();
    b.input.FeedPointerDown(kMiddle);
    b.w.Step(4);
    EXPECT_EQ(raised, 1);
    // The tap adds nothing to the ramp, as it was already released when its step ran; the four
    // held frames make up the whole value.
    EXPECT_EQ(b.handler->CurveEvaluator(), 4.0f / 64);
    EXPECT_TRUE(b.handler->Speeding());
    // This drag would be full right if the joystick had taken the press.
    b.input.FeedPointerMove(kMiddle + kv::Vec2(100, 0));
    b.w.Step();
    EXPECT_FALSE(b.joystick->IsHeld());
    EXPECT_EQ(b.handler->Direction(), kv::Vec2::Zero());
}

TEST_F(PlayerInputTest, WithTwoFingersDownLiftingTheFirstKeepsTheThrottleAndEitherFingersPressCounts) {
    int raised = 0;
    b.handler->OnDoubleClicked.Subscribe([&raised] { ++raised; });
    b.input.FeedTouchDown(1, kMiddle);
    b.w.Step();
    b.input.FeedTouchMove(1, kMiddle + kv::Vec2(0, 100));
    b.input.FeedTouchDown(2, {450, 100});  // a second finger, soon enough to be a double tap
    b.w.Step(15);
    EXPECT_EQ(raised, 1) << "the second finger's press completes the double tap";
    EXPECT_GT(b.handler->Vertical(), 0.9f) << "the first finger steers";
    b.input.FeedTouchUp(1, kMiddle + kv::Vec2(0, 100));
    b.w.Step(16);
    EXPECT_TRUE(b.handler->Speeding()) << "the screen is still held";
    // One frame with the first finger, 15 with both and 16 with the second alone make 32, so the
    // ramp did not dip when the first finger lifted.
    EXPECT_EQ(b.handler->CurveEvaluator(), 32.0f / 64);
    EXPECT_EQ(b.handler->Direction(), kv::Vec2::Zero()) << "the stick went with its finger";
    b.input.FeedTouchUp(2, {450, 100});
    b.w.Step(8);
    EXPECT_FALSE(b.handler->Speeding());
    EXPECT_EQ(b.handler->CurveEvaluator(), 24.0f / 64);
}

}  // namespace
}  // namespace player_test
