// A screen-space canvas fits its reference area inside the screen: the tighter side sets the scale, so a
// phone narrower than the reference keeps the interface whole instead of clipping its sides.

#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "tests/support/test_world.h"

namespace kv::test {
namespace {

struct CanvasScene {
    CanvasScene() {
        canvas = &canvasObject.AddComponent<Canvas>();
        canvasObject.AddComponent<UiRect>();
    }
    /// A child rect anchored (and pivoted) at `corner`, `inset` units in from it.
    UiRect& Corner(Vec2 corner, Vec2 size, Vec2 inset) {
        UiRect& r = w.Create("Element", &canvasObject.Place()).AddComponent<UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = corner;
        r.size = size;
        r.position = {corner.x > 0.5f ? -inset.x : inset.x, corner.y > 0.5f ? -inset.y : inset.y};
        return r;
    }
    TestWorld w;
    SceneObject& canvasObject = w.Create("Canvas");
    Canvas* canvas = nullptr;
};

TEST(CanvasTest, TheTighterSideOfTheScreenSetsTheScale) {
    struct Case {
        Vec2 screen;
        float scale;
    };
    const Case cases[] = {
        {{540, 960}, 1.0f},            // the reference itself
        {{1080, 1920}, 2.0f},          // any 9:16 screen scales as by its height alone
        {{720, 1280}, 1280.0f / 960},  //
        {{1200, 1200}, 1.25f},         // wider than 9:16: the height still decides
        {{390, 844}, 390.0f / 540},    // narrower phones: the width decides
        {{360, 800}, 360.0f / 540},
        {{412, 915}, 412.0f / 540},
    };
    CanvasScene s;
    for (const Case& c : cases) {
        s.w.runtime.GetService<InputSystem>().SetScreenSize(c.screen);
        EXPECT_FLOAT_EQ(s.canvas->ScaleFactor(), c.scale) << c.screen.x << " x " << c.screen.y;
    }
    s.canvas->mode = CanvasMode::WorldSpace;
    EXPECT_EQ(s.canvas->ScaleFactor(), 1.0f) << "world-space bars keep their units";
}

TEST(CanvasTest, EdgeAnchoredElementsStayWhollyOnNarrowPhones) {
    CanvasScene s;
    // Like the skill button (bottom right), the coin counter (top right) and a hint line as wide as
    // the reference screen allows.
    UiRect& bottomRight = s.Corner({1, 0}, {200, 200}, {30, 40});
    UiRect& topRight = s.Corner({1, 1}, {180, 60}, {20, 20});
    UiRect& topLeft = s.Corner({0, 1}, {120, 120}, {10, 10});
    UiRect& centre = s.Corner({0.5f, 0.5f}, {520, 80}, {0, 0});
    for (const Vec2 screen : {Vec2{390, 844}, Vec2{360, 800}, Vec2{540, 960}}) {
        s.w.runtime.GetService<InputSystem>().SetScreenSize(screen);
        const float k = s.canvas->ScaleFactor();
        for (const UiRect* r : {&bottomRight, &topRight, &topLeft, &centre}) {
            const ScreenRect rect = r->GetScreenRect();
            EXPECT_GE(rect.min.x, 0) << screen.x << " x " << screen.y;
            EXPECT_GE(rect.min.y, 0) << screen.x << " x " << screen.y;
            EXPECT_LE(rect.max.x, screen.x) << screen.x << " x " << screen.y;
            EXPECT_LE(rect.max.y, screen.y) << screen.x << " x " << screen.y;
        }
        // Anchored to their edges, at their insets scaled like everything else.
        EXPECT_FLOAT_EQ(bottomRight.GetScreenRect().max.x, screen.x - 30 * k);
        EXPECT_FLOAT_EQ(bottomRight.GetScreenRect().min.y, 40 * k);
        EXPECT_FLOAT_EQ(topRight.GetScreenRect().max.y, screen.y - 20 * k);
        EXPECT_FLOAT_EQ(topLeft.GetScreenRect().min.x, 10 * k);
    }
}

// Every rect lies where laying it out inside its parent's placed rect puts it, bit for bit: through scaled
// parents, an object without a rect in between (its children are laid in the screen), a world-space
// canvas inside the screen's, and a chain deeper than the hierarchy walk keeps.
TEST(CanvasTest, EveryRectLiesWhereItsParentsRectPutsIt) {
    CanvasScene s;
    s.w.runtime.GetService<InputSystem>().SetScreenSize({390, 844});
    std::vector<UiRect*> rects;
    auto add = [&](const char* name, SceneObject* parent, Vec3 scale) -> UiRect& {
        SceneObject& o = s.w.Create(name, &parent->Place());
        o.Place().SetLocalScale(scale);
        UiRect& r = o.AddComponent<UiRect>();
        r.anchorMin = {0.1f, 0.2f};
        r.anchorMax = {0.85f, 0.7f};
        r.pivot = {0.3f, 0.6f};
        r.size = {37.3f, -12.9f};
        r.position = {11.7f, -23.1f};
        rects.push_back(&r);
        return r;
    };
    UiRect& panel = add("Panel", &s.canvasObject, {0.7f, 1.3f, 1});
    SceneObject& plain = s.w.Create("Plain", &panel.Owner().Place());
    plain.Place().SetLocalScale({1.1f, 0.95f, 1});
    add("Button", &plain, {0.9f, 1.07f, 1});
    UiRect& card = add("Card", &panel.Owner(), {1.21f, 0.83f, 1});
    UiRect& world = add("WorldCanvas", &card.Owner(), {0.5f, 0.45f, 1});
    world.Owner().AddComponent<Canvas>().mode = CanvasMode::WorldSpace;
    add("Bar", &world.Owner(), {1.3f, 0.77f, 1});
    SceneObject* deepest = &card.Owner();
    for (int i = 0; i < 40; ++i) deepest = &add("Nested", deepest, {1.01f, 0.99f, 1}).Owner();

    const Vec2 screen{390, 844};
    for (const UiRect* r : rects) {
        const SceneObject* parent = r->Owner().Parent();
        const UiRect* around = parent ? parent->GetComponent<UiRect>() : nullptr;
        const ScreenRect in = around ? around->GetScreenRect() : ScreenRect{{0, 0}, screen};
        const Canvas* canvas = r->Owner().GetComponentInParent<Canvas>();
        const ScreenRect want = r->LayoutIn(in, canvas ? canvas->ScaleFactor() : 1.0f);
        const ScreenRect got = r->GetScreenRect();
        EXPECT_EQ(got.min.x, want.min.x) << r->Owner().Path();
        EXPECT_EQ(got.min.y, want.min.y) << r->Owner().Path();
        EXPECT_EQ(got.max.x, want.max.x) << r->Owner().Path();
        EXPECT_EQ(got.max.y, want.max.y) << r->Owner().Path();
    }
    EXPECT_NE(rects[1]->GetScreenRect().min.x, rects[0]->GetScreenRect().min.x) << "the cases differ";
}

}  // namespace
}  // namespace kv::test
