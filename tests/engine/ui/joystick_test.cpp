// The floating joystick: it centres where the finger goes down, clamps its handle to the range, reads 0
// inside the dead zone and when released, scales with the canvas, and leaves button presses alone.

#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "engine/ui/joystick.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "tests/support/test_world.h"

namespace kv::test {
namespace {

/// A screen-space canvas holding a full-screen joystick (range 100 units, dead zone 0.1).
class JoystickTest : public ::testing::Test {
protected:
    // The default screen gives the canvas a scale of 1, so the range of 100 units is 100 pixels
    // and the tests can give fingers and handles in the same numbers.
    explicit JoystickTest(Vec2 screen = {540, 960}) {
        input.SetScreenSize(screen);
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<UiRect>();
        SceneObject& o = w.Create("Joystick", &canvas.Place());
        UiRect& rect = o.AddComponent<UiRect>();
        // Anchors at opposite corners with no extra size make the rect as large as the canvas, so
        // a press anywhere on the screen can start the stick.
        rect.anchorMin = {0, 0};
        rect.anchorMax = {1, 1};
        rect.size = {0, 0};
        stick = &o.AddComponent<Joystick>();
    }

    // The three helpers feed one event and run one frame, so the stick has reacted by the time
    // they return. Tests that need several events within a frame feed the input directly.
    void Down(Vec2 p) {
        input.FeedPointerDown(p);
        w.Step();
    }
    void Move(Vec2 p) {
        input.FeedPointerMove(p);
        w.Step();
    }
    void Up(Vec2 p) {
        input.FeedPointerUp(p);
        w.Step();
    }

    // The order matters: the input reference and the canvas are both taken from the world, so it
    // must be built before them.
    TestWorld w;
    InputSystem& input = w.runtime.GetService<InputSystem>();
    SceneObject& canvas = w.Create("Canvas");
    Joystick* stick = nullptr;
};

void ExpectNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
}

TEST_F(JoystickTest, CentresWherePressedAndClampsTheHandleToItsRange) {
    const Vec2 c{100, 300};
    Down(c);
    ASSERT_TRUE(stick->IsHeld());
    ExpectNear(stick->CenterScreen(), c, "centre");
    ExpectNear(stick->Direction(), {0, 0}, "no drag yet");

    struct Case {
        const char* what;
        Vec2 finger, value, handle;
    };
    // The value is the drag divided by the range, cut to length 1. A finger at (400, 700) is (300,
    // 400) away, 500 long, so the value is (0.6, 0.8) and the handle stands 100 pixels out at
    // (160, 380). Clamping each axis apart would give (1, 1).
    const Case cases[] = {
        {"half right", {150, 300}, {0.5f, 0}, {150, 300}},
        {"half down", {100, 250}, {0, -0.5f}, {100, 250}},
        {"far right: clamped", {400, 300}, {1, 0}, {200, 300}},
        {"far left off the screen", {-500, 300}, {-1, 0}, {0, 300}},
        {"far along a diagonal keeps its direction", {400, 700}, {0.6f, 0.8f}, {160, 380}},
        {"inside the range on a diagonal", {130, 340}, {0.3f, 0.4f}, {130, 340}},
    };
    // The finger stays down through all the cases, so each is measured from the first press and
    // the centre must not drift.
    for (const Case& k : cases) {
        Move(k.finger);
        ExpectNear(stick->Direction(), k.value, k.what);
        EXPECT_FLOAT_EQ(stick->Horizontal(), stick->Direction().x) << k.what;
        EXPECT_FLOAT_EQ(stick->Vertical(), stick->Direction().y) << k.what;
        ExpectNear(stick->HandleScreen(), k.handle, k.what);
        ExpectNear(stick->CenterScreen(), c, k.what);
    }
}

TEST_F(JoystickTest, ReadsZeroInsideTheDeadZoneJudgedOnTheWholeDeflection) {
    struct Case {
        const char* what;
        Vec2 drag, value;
    };
    // The zone ends at 0.1 x 100 = 10 pixels, and a drag of exactly 10 still reads 0. Past it the
    // value is not rescaled: 15 pixels read 0.15. The diagonal (8, 8) is about 11.3 long, so both
    // axes count.
    const Case cases[] = {
        {"a twitch", {5, 0}, {0, 0}},
        {"exactly the dead zone", {0, -10}, {0, 0}},
        {"just past it", {15, 0}, {0.15f, 0}},
        // Each axis alone lies inside the zone; together they are past it.
        {"a diagonal past it", {8, 8}, {0.08f, 0.08f}},
    };
    const Vec2 c{270, 480};
    Down(c);
    for (const Case& k : cases) {
        Move(c + k.drag);
        ExpectNear(stick->Direction(), k.value, k.what);
        ExpectNear(stick->HandleScreen(), c + k.drag, k.what);  // the handle follows the finger regardless
    }
}

TEST_F(JoystickTest, ReleasedReadsZeroAndTheNextPressCentresAgain) {
    Down({100, 100});
    Move({300, 100});
    ASSERT_FLOAT_EQ(stick->Horizontal(), 1);
    Up({300, 100});
    EXPECT_FALSE(stick->IsHeld());
    ExpectNear(stick->Direction(), {0, 0}, "released");
    ExpectNear(stick->CenterScreen(), {100, 100}, "centre stays for drawing");
    ExpectNear(stick->HandleScreen(), {100, 100}, "handle back on the centre");

    Move({400, 400});  // hovering moves nothing
    ExpectNear(stick->Direction(), {0, 0}, "hovering");

    Down({400, 500});
    ExpectNear(stick->CenterScreen(), {400, 500}, "new centre");
    Move({400, 550});
    ExpectNear(stick->Direction(), {0, 0.5f}, "measured from the new centre");

    // Lifted and put down elsewhere within one frame: centred on the new touch.
    input.FeedPointerUp({400, 550});
    // Both events reach the stick in one step, so it is held before and after; only the new centre
    // shows that the first press ended.
    input.FeedPointerDown({50, 50});
    w.Step();
    EXPECT_TRUE(stick->IsHeld());
    ExpectNear(stick->CenterScreen(), {50, 50}, "re-centred");
    ExpectNear(stick->Direction(), {0, 0}, "re-centred");

    // A tap that goes down and up within one frame never holds the stick.
    Up({50, 50});
    input.FeedPointerDown({200, 200});
    // The tap ends 60 pixels from where it began, so a stick still held would read 0.6 instead of
    // 0.
    input.FeedPointerUp({260, 200});
    w.Step();
    EXPECT_FALSE(stick->IsHeld());
    ExpectNear(stick->Direction(), {0, 0}, "tap");
}

TEST_F(JoystickTest, DisablingReleasesTheStick) {
    Down({100, 100});
    Move({200, 100});
    // No frame is run after this, so the stick must read as released at once, not at its next
    // update.
    stick->SetEnabled(false);
    EXPECT_FALSE(stick->IsHeld());
    EXPECT_EQ(stick->Horizontal(), 0);
}

TEST_F(JoystickTest, PressesOnAButtonOrOutsideItsRectDoNotStartIt) {
    SceneObject& button = w.Create("Skill", &canvas.Place());
    UiRect& r = button.AddComponent<UiRect>();
    r.anchorMin = r.anchorMax = {1, 0};
    r.pivot = {1, 0};
    r.size = {100, 100};  // the bottom-right corner: x 440..540, y 0..100
    button.AddComponent<UiImage>();
    button.AddComponent<UiButton>().SetInteractable(false);  // a greyed-out button still keeps its touch

    Down({500, 50});
    EXPECT_FALSE(stick->IsHeld());
    Move({300, 50});
    ExpectNear(stick->Direction(), {0, 0}, "dragged off the button");
    Up({300, 50});

    Down({400, 50});  // beside the button
    EXPECT_TRUE(stick->IsHeld());
    Up({400, 50});

    // The stick's own rect narrowed to the left half of the screen.
    UiRect* own = stick->Owner().GetComponent<UiRect>();
    // The rect now spans x 0 to 270, so a press at 400 is outside it and one at 200 inside.
    own->anchorMax = {0.5f, 1};
    Down({400, 500});
    EXPECT_FALSE(stick->IsHeld());
    Up({400, 500});
    Down({200, 500});
    EXPECT_TRUE(stick->IsHeld());
}

TEST_F(JoystickTest, FollowsTheFingerThatOpenedItWhateverTheOthersDo) {
    input.FeedTouchDown(1, {100, 300});
    w.Step();
    input.FeedTouchDown(2, {400, 700});  // a second finger elsewhere
    // The second finger's press and the first one's move fall in the same frame. The stick must
    // take its drag from touch 1 alone: 50 of 100 pixels, or 0.5.
    input.FeedTouchMove(1, {150, 300});
    w.Step();
    ExpectNear(stick->CenterScreen(), {100, 300}, "still centred on the first finger");
    ExpectNear(stick->Direction(), {0.5f, 0}, "steered by the first finger");
    input.FeedTouchMove(2, {200, 200});
    w.Step();
    ExpectNear(stick->Direction(), {0.5f, 0}, "the second finger moves nothing");

    input.FeedTouchUp(1, {150, 300});
    w.Step();
    EXPECT_FALSE(stick->IsHeld()) << "its finger lifted, though another is down";
    ExpectNear(stick->Direction(), {0, 0}, "released");
    input.FeedTouchMove(2, {300, 300});
    w.Step();
    EXPECT_FALSE(stick->IsHeld()) << "a finger already down does not take it over";

    input.FeedTouchDown(3, {50, 50});
    w.Step();
    EXPECT_TRUE(stick->IsHeld()) << "the next finger to go down opens it";
    input.FeedTouchMove(3, {50, 100});
    w.Step();
    ExpectNear(stick->Direction(), {0, 0.5f}, "and steers it");
}

// The same 9:16 shape at twice the size, so one canvas unit is two pixels.
class JoystickOnATallScreen : public JoystickTest {
protected:
    JoystickOnATallScreen() : JoystickTest({1080, 1920}) {}
};

TEST_F(JoystickOnATallScreen, TheRangeScalesWithTheCanvas) {
    EXPECT_FLOAT_EQ(stick->RangePixels(), 200);  // 100 units at 1920 / 960 pixels per unit
    Down({500, 500});
    // A drag of 100 pixels is half of the 200-pixel range; at scale 1 it would be all of it. The
    // next drag, of 400, is cut to 200, which puts the handle at 500 + 200 = 700.
    Move({600, 500});
    EXPECT_FLOAT_EQ(stick->Horizontal(), 0.5f);
    Move({900, 500});
    ExpectNear(stick->HandleScreen(), {700, 500}, "clamped at 200 pixels");
}

}  // namespace
}  // namespace kv::test
