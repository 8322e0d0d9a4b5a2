// Buttons and the interface ray cast: a click is a press and a release on the same clickable button;
// IsOverUi answers for touch targets only, so a tap on the water is the game's.

#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_raycast.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "tests/support/test_world.h"

namespace kv::test {
namespace {

/// A full-screen canvas (no image of its own) with one 200 x 100 button in the middle of a 540 x 960
/// screen: 170..370 by 430..530.
struct ButtonScene {
    ButtonScene() {
        input.SetScreenSize({540, 960});
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<UiRect>();
        SceneObject& b = w.Create("Button", &canvas.Place());
        b.AddComponent<UiRect>().size = {200, 100};
        image = &b.AddComponent<UiImage>();
        button = &b.AddComponent<UiButton>();
        button->normalColor = Rgba::White();
        button->pressedColor = Rgba::Red();
        // The listener holds this scene's address, so a ButtonScene must stay where it was built
        // for its clicks to be counted.
        button->onClick.Subscribe([this] { ++clicks; });
        w.Step();
    }
    // `between` runs after the frame that handled the press and before the release is fed, so it
    // can change a button that is being held.
    void Tap(Vec2 down, Vec2 up, const std::function<void()>& between = {}) {
        input.FeedPointerDown(down);
        w.Step();
        if (between) between();
        input.FeedPointerUp(up);
        w.Step();
    }

    TestWorld w;
    InputSystem& input = w.runtime.GetService<InputSystem>();
    SceneObject& canvas = w.Create("Canvas");
    UiImage* image = nullptr;
    UiButton* button = nullptr;
    int clicks = 0;
};

TEST(UiSystemTest, ClicksReachListenersOnlyFromClickableButtons) {
    const Vec2 on{270, 480}, off{270, 100};
    struct Case {
        const char* what;
        Vec2 down, up;
        std::function<void(ButtonScene&)> before, between;
        int clicks;
    };
    // A click needs both ends on the button and a button still clickable at the release: the two
    // cases that change it while held press it properly first and still expect 0.
    const Case cases[] = {
        {"press and release on it", on, on, {}, {}, 1},
        {"released off it", on, off, {}, {}, 0},
        {"pressed off it, released on it", off, on, {}, {}, 0},
        {"not interactable", on, on, [](ButtonScene& t) { t.button->SetInteractable(false); }, {}, 0},
        {"made unclickable while held", on, on, {}, [](ButtonScene& t) { t.button->SetInteractable(false); }, 0},
        {"hidden while held", on, on, {}, [](ButtonScene& t) { t.button->Owner().SetActive(false); }, 0},
        {"covered by a later image", on, on,
         [](ButtonScene& t) {
             // Created later under the same canvas, the cover lies in front of the button. It has
             // an image but no button, so it takes the touch and nothing is clicked.
             SceneObject& cover = t.w.Create("Cover", &t.canvas.Place());
             cover.AddComponent<UiRect>().size = {540, 960};
             cover.AddComponent<UiImage>();
         },
         {}, 0},
    };
    for (const Case& c : cases) {
        // A new scene for each case, since some cases switch off, hide or cover the button, and
        // the click count must start from 0.
        ButtonScene t;
        if (c.before) c.before(t);
        // Binds the case's scene to the argumentless function that Tap takes. An empty `between`
        // is passed on as empty; if it were wrapped, it would pass Tap's check and throw
        // std::bad_function_call when called.
        t.Tap(c.down, c.up, c.between ? std::function<void()>([&] { c.between(t); }) : std::function<void()>());
        EXPECT_EQ(t.clicks, c.clicks) << c.what;
    }
}

TEST(UiSystemTest, APressedButtonShowsItsPressedColour) {
    ButtonScene s;
    auto& input = s.input;
    auto& w = s.w;
    UiButton* button = s.button;
    UiImage* image = s.image;
    input.FeedPointerDown({270, 480});
    w.Step();
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(image->color, Rgba::Red());
    input.FeedPointerUp({270, 480});
    w.Step();
    EXPECT_EQ(image->color, Rgba::White());
    // No frame is run before the colour is read, so the change must show as soon as the button is
    // switched off.
    button->SetInteractable(false);
    EXPECT_EQ(image->color, button->disabledColor);
}

TEST(UiSystemTest, IsOverUiOverAButtonButNotOverTheWater) {
    ButtonScene s;
    UiImage* image = s.image;
    SceneObject& canvas = s.canvas;
    EXPECT_TRUE(UiRaycast::IsOverUi({270, 480}));
    // The button starts at 270 - 100 = 170 across and 480 - 50 = 430 up, so this is its very
    // corner, while x 169 below is one pixel outside.
    EXPECT_TRUE(UiRaycast::IsOverUi({170, 430})) << "edges belong to the button";
    EXPECT_FALSE(UiRaycast::IsOverUi({270, 200})) << "the canvas itself takes no touch";
    EXPECT_FALSE(UiRaycast::IsOverUi({169, 480}));
    image->raycastTarget = false;
    EXPECT_FALSE(UiRaycast::IsOverUi({270, 480})) << "an image that takes no touches";
    // Put back so that the canvas mode alone explains the last answer.
    image->raycastTarget = true;
    canvas.GetComponent<Canvas>()->mode = CanvasMode::WorldSpace;
    EXPECT_FALSE(UiRaycast::IsOverUi({270, 480})) << "world-space bars do not block the screen";
}

TEST(UiSystemTest, AButtonClicksWhenTheFingerThatPressedItLiftsWhileOthersHoldTheScreen) {
    ButtonScene s;
    s.input.FeedTouchDown(1, {50, 50});  // holding the screen elsewhere (steering)
    s.w.Step();
    s.input.FeedTouchDown(2, {270, 480});
    s.w.Step();
    EXPECT_TRUE(s.button->IsPressed());
    // (200, 450) lies within the button, and finger 1 lifts in the same frame; neither event may
    // end or take over the press of finger 2.
    s.input.FeedTouchDown(3, {200, 450});  // a third finger on the pressed button does not take it over
    s.input.FeedTouchUp(1, {50, 50});
    s.w.Step();
    EXPECT_EQ(s.clicks, 0) << "another finger's lift is no click";
    EXPECT_TRUE(s.button->IsPressed());
    // The lift is 10 pixels from the press on each axis but still on the button, so it counts as a
    // click.
    s.input.FeedTouchUp(2, {260, 470});
    s.w.Step();
    EXPECT_EQ(s.clicks, 1);
    EXPECT_FALSE(s.button->IsPressed());
    s.input.FeedTouchUp(3, {200, 450});
    s.w.Step();
    EXPECT_EQ(s.clicks, 1) << "the third finger never pressed it";
}

}  // namespace
}  // namespace kv::test
