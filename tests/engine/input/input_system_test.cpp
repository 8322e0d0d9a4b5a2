// Touches: every finger and the mouse are touches of their own, and the primary pointer sums them up
// (pressed when any went down, held while any is down, at the one held longest).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_system.h"
#include "tests/support/test_world.h"

namespace kv::test {
namespace {

// One row of the script: the events fed before a step and the pointer state expected after it.
struct Frame {
    const char* what;
    std::vector<std::string> feed;  // "down 1 x y", "up 1 x y", "move 1 x y", "all up"; id -1 is the mouse
    bool pressed, held, released;
    Vec2 position;
    size_t touches;
};

// The rows are one continuous story in one world, so each depends on the touches left by those
// before it. A lifted touch stays in the list for the frame of its release, which is why "up 1"
// still gives 2 touches and the next row 1.
TEST(InputSystemTest, ThePrimaryPointerFollowsEveryTouchAndSitsOnTheOneHeldLongest) {
    const Frame script[] = {
        {"first finger down", {"down 1 10 10"}, true, true, false, {10, 10}, 1},
        {"second finger down", {"down 2 90 90"}, true, true, false, {10, 10}, 2},
        {"the second moves: the first still leads", {"move 2 80 80"}, false, true, false, {10, 10}, 2},
        {"the first lifts: the screen stays held", {"up 1 12 12"}, false, true, false, {80, 80}, 2},
        {"its lift is gone a frame later", {}, false, true, false, {80, 80}, 1},
        {"the mouse joins", {"down -1 50 50"}, true, true, false, {80, 80}, 2},
        {"the last two lift in one frame", {"up 2 81 81", "up -1 51 51"}, false, false, true, {51, 51}, 2},
        {"left alone", {}, false, false, false, {51, 51}, 0},
        {"a tap inside one frame", {"down 3 5 5", "up 3 6 6"}, true, false, true, {6, 6}, 1},
        {"a finger pressed twice in a frame", {"down 4 20 20", "up 4 20 20", "down 4 30 30"}, true, true, true,
         {30, 30}, 1},
        {"the window goes away", {"down 5 70 70", "all up"}, true, false, true, {70, 70}, 2},
        {"and nothing is left held", {}, false, false, false, {70, 70}, 0},
    };
    TestWorld w;
    InputSystem& in = w.runtime.GetService<InputSystem>();
    for (const Frame& f : script) {
        SCOPED_TRACE(f.what);
        for (const std::string& line : f.feed) {
            char kind[8] = {};
            long long id = 0;
            float x = 0, y = 0;
            // Has no id or position, so it must be handled before the scan, which demands all four
            // fields.
            if (line == "all up") {
                in.FeedReleaseAll();
                continue;
            }
            // %7s leaves room in kind for the terminating null. A line that does not parse ends
            // the test instead of feeding zeros.
            ASSERT_EQ(std::sscanf(line.c_str(), "%7s %lld %f %f", kind, &id, &x, &y), 4);
            const std::string k = kind;
            if (k == "down") in.FeedTouchDown(id, {x, y});
            if (k == "up") in.FeedTouchUp(id, {x, y});
            if (k == "move") in.FeedTouchMove(id, {x, y});
        }
        // What was fed becomes visible with this step, so "down 3" and "up 3" in one row show as
        // pressed and released but not held.
        w.Step();
        EXPECT_EQ(in.PointerPressedThisFrame(), f.pressed);
        EXPECT_EQ(in.PointerHeld(), f.held);
        EXPECT_EQ(in.PointerReleasedThisFrame(), f.released);
        EXPECT_EQ(in.PointerPosition().x, f.position.x);
        EXPECT_EQ(in.PointerPosition().y, f.position.y);
        EXPECT_EQ(in.Touches().size(), f.touches);
    }
}

// The mouse goes down between two fingers and keeps that place in the list, even as the first
// finger lifts.
TEST(InputSystemTest, EachTouchKeepsItsOwnStateInTheOrderTheyWentDown) {
    TestWorld w;
    InputSystem& in = w.runtime.GetService<InputSystem>();
    in.FeedTouchDown(7, {1, 1});
    in.FeedPointerDown({2, 2});
    w.Step();
    in.FeedTouchUp(7, {3, 3});
    in.FeedTouchDown(9, {4, 4});
    w.Step();
    ASSERT_EQ(in.Touches().size(), 3u);
    // References into the list, taken after the last step so that no later update can change what
    // they refer to.
    const Touch& a = in.Touches()[0];
    const Touch& mouse = in.Touches()[1];
    const Touch& b = in.Touches()[2];
    EXPECT_EQ(a.id, 7);
    EXPECT_TRUE(a.released && !a.held && !a.pressed);
    // The position comes from the lift at 3, not from the press at 1.
    EXPECT_EQ(a.position.x, 3);
    EXPECT_EQ(mouse.id, InputSystem::kMouseId);
    EXPECT_TRUE(mouse.held && !mouse.pressed && !mouse.released);
    EXPECT_EQ(b.id, 9);
    EXPECT_TRUE(b.pressed && b.held);
    // The lookup must return the list's own element, not a copy; an id that was never pressed
    // gives null.
    EXPECT_EQ(in.FindTouch(9), &b);
    EXPECT_EQ(in.FindTouch(8), nullptr);
}

}  // namespace
}  // namespace kv::test
