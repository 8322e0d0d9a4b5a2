// The window's events as the game reads them: the mouse and every finger are touches with their origin at
// the bottom-left, the pointer sits on the one held longest, keys are held, and losing focus is reported
// once, ending the presses that would otherwise never be released. Skips without a display.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/input/input_system.h"
#include "engine/platform/event_pump.h"
#include "engine/platform/window.h"
#include "tests/support/test_world.h"

namespace kv::test {
namespace {

// Feeds made-up SDL events through a real hidden window's EventPump and checks what InputSystem
// then reports. The helpers only queue events; nothing reaches the input until Frame pumps the
// queue and steps the world, so a test queues, calls Frame, then reads. Presses carry over from
// one Frame to the next until a release or a loss of focus ends them. Window, pump and input are
// built anew for each test, while the SDL queue is shared by the process and is therefore emptied
// during set-up.
class EventPumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            WindowOptions o;
            o.width = 200;
            o.height = 400;
            o.hidden = true;
            o.resizable = false;
            window = std::make_unique<Window>(o);
        } catch (const std::exception& e) {
            // Skipping in SetUp also keeps the test body from running, which matters because pump
            // is still null here.
            GTEST_SKIP() << "no display: " << e.what();
        }
        pump = std::make_unique<EventPump>(*window);
        // Opening a window makes events of its own, such as focus changes. Pumping first brings
        // those into the queue so that the flush can drop them; otherwise they would mix with the
        // test's events in the first Frame.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // Takes window coordinates with y counted down from the top, as SDL gives them. The state
    // field stays zero even for a press, so the event type alone tells down from up.
    void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = window->Id();
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // Here x and y are fractions of the window from 0 to 1, again from the top-left, and id tells
    // one finger from another across events.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    void WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window->Id();
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    // Pumps before stepping, so the step sees this frame's input. The tests read afterwards, which
    // means the pressed and released flags have to last through the step.
    PumpResult Frame() {
        PumpResult r = pump->Pump(&input);
        w.Step();
        return r;
    }

    TestWorld w;
    // Bound from w, so it must be declared after it. Likewise pump follows window, so that it is
    // destroyed before the window it was built on.
    InputSystem& input = w.runtime.GetService<InputSystem>();
    std::unique_ptr<Window> window;
    std::unique_ptr<EventPump> pump;
};

TEST_F(EventPumpTest, PointerPositionsStartAtTheBottomLeft) {
    // A frame without test events gives the input its screen size, which flipping y depends on.
    Frame();
    ASSERT_EQ(input.ScreenSize(), window->DrawableSize());
    const Vec2 size = window->DrawableSize();
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 30);
    Frame();
    EXPECT_TRUE(input.PointerPressedThisFrame());
    // The drawable may have more pixels than the 200 x 400 window, hence the scaling. At equal
    // size the point is (10, 400 - 30) = (10, 370); at twice the pixels it is (20, 740).
    EXPECT_EQ(input.PointerPosition(), (Vec2{10 * size.x / 200, size.y - 30 * size.y / 400}));
    Mouse(SDL_MOUSEBUTTONUP, 10, 30);
    Frame();
    EXPECT_TRUE(input.PointerReleasedThisFrame());

    // Touches come normalised to the window.
    Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f);
    Finger(SDL_FINGERDOWN, 8, 0.9f, 0.1f);  // a second finger is a touch of its own
    Frame();
    EXPECT_TRUE(input.PointerHeld());
    // 0.75 down from the top is 0.25 up from the bottom: (50, 100) on a 200 x 400 drawable.
    EXPECT_EQ(input.PointerPosition(), (Vec2{size.x * 0.25f, size.y * 0.25f})) << "the first finger leads";
    ASSERT_EQ(input.Touches().size(), 2u);
    ASSERT_NE(input.FindTouch(8), nullptr);
    EXPECT_EQ(input.FindTouch(8)->position, (Vec2{size.x * 0.9f, size.y * 0.9f}));
    // The later finger moves and lifts within one frame; neither may disturb the pointer, which
    // belongs to finger 7.
    Finger(SDL_FINGERMOTION, 8, 0.5f, 0.5f);
    Finger(SDL_FINGERUP, 8, 0.5f, 0.5f);
    Frame();
    EXPECT_TRUE(input.PointerHeld()) << "the second finger lifted the first";
    Finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    Frame();
    EXPECT_FALSE(input.PointerHeld());
}

TEST_F(EventPumpTest, KeysAndGoingToTheBackground) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = window->Id();
    key.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&key);
    Frame();
    EXPECT_TRUE(input.KeyHeld(SDLK_SPACE));

    Mouse(SDL_MOUSEBUTTONDOWN, 50, 50);
    Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
    Frame();
    ASSERT_TRUE(input.PointerHeld());
    ASSERT_EQ(input.Touches().size(), 2u);
    // Going to the background can send both events, and here they arrive in the same frame.
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PumpResult r = Frame();
    EXPECT_TRUE(r.backgrounded);
    EXPECT_FALSE(input.PointerHeld()) << "presses held while the window went away";
    // Touches still listed in this frame must be marked as released, though no button-up or
    // finger-up event was sent.
    for (const Touch& t : input.Touches()) EXPECT_TRUE(t.released);
    // The window is already in the background, so a second loss of focus is no change.
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(Frame().backgrounded) << "reported once per change";
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(Frame().foregrounded);
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(Frame().quit);
}

TEST_F(EventPumpTest, TheRightAndMiddleButtonsAreHeldAsKeysAndNeverAsTheFinger) {
    struct Case {
        const char* what;
        Uint8 button;
    };
    const Case cases[] = {{"right", SDL_BUTTON_RIGHT}, {"middle", SDL_BUTTON_MIDDLE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mouse(SDL_MOUSEBUTTONDOWN, 50, 50, c.button);
        Frame();
        EXPECT_TRUE(input.AnyKeyHeld());
        EXPECT_TRUE(input.KeyHeld(InputSystem::MouseButtonKey(c.button)));
        EXPECT_FALSE(input.PointerPressedThisFrame()) << "not a touch";
        EXPECT_FALSE(input.PointerHeld());
        // With the left button down too, the finger is the left one's alone.
        Mouse(SDL_MOUSEBUTTONDOWN, 60, 60);
        // Left and other button are now both down, and the pointer must follow the left one alone.
        Frame();
        EXPECT_TRUE(input.PointerHeld());
        Mouse(SDL_MOUSEBUTTONUP, 60, 60);
        Frame();
        EXPECT_TRUE(input.AnyKeyHeld()) << "still held after the left lifts";
        Mouse(SDL_MOUSEBUTTONUP, 50, 50, c.button);
        Frame();
        // AnyKeyHeld covers the mouse buttons as well, so this also shows that nothing is left
        // over for the next case.
        EXPECT_FALSE(input.AnyKeyHeld());
    }
    // Held as the window goes away: its release never comes, so it is let go there.
    Mouse(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_BUTTON_RIGHT);
    Frame();
    ASSERT_TRUE(input.AnyKeyHeld());
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    EXPECT_FALSE(input.AnyKeyHeld());
}

}  // namespace
}  // namespace kv::test
