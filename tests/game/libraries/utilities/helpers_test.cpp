// Helpers: the shared waits, the pointer-over-interface test, the nearest point of a line and the
// inverse curve.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/routines/routine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "game/libraries/utilities/helpers.h"
#include "tests/support/test_world.h"

namespace {

using QuenlowGames::Utils::Helpers;
using kv::Vec3;

// Checks a set of static helpers whose shared state outlives a single test, which is why the
// fixture resets them on both sides. Waits are compared by address to prove they are reused, and a
// routine then waits on one in a running world. The interface tests build a canvas and feed the
// pointer or read a camera, while the line and curve tests are plain arithmetic with hand-worked
// results.
class UtilitiesHelpers : public ::testing::Test {
protected:
    UtilitiesHelpers() { Helpers::ResetForTests(); }
    ~UtilitiesHelpers() override { Helpers::ResetForTests(); }
};

/// Waits through the shared wait of half a second, counting the intervals that opened.
class HalfSecondTicker : public kv::Component {
    KV_COMPONENT(HalfSecondTicker)
public:
    int ticks = 0;
    void OnEnable() override { StartRoutine(Tick()); }

private:
    kv::Routine Tick() {
        for (;;) {
            // Every round asks again and gets the same shared wait, so that object must hold no
            // progress of its own.
            co_await Helpers::GetWait(0.5f);
            ++ticks;
        }
    }
};

TEST_F(UtilitiesHelpers, OneWaitPerExactDurationAndRoutinesWaitOnIt) {
    // Kept as a reference while other durations are added, so the entry must not move when the
    // store grows.
    const kv::WaitSeconds& half = Helpers::GetWait(0.5f);
    EXPECT_EQ(&Helpers::GetWait(0.5f), &half);
    EXPECT_NE(&Helpers::GetWait(0.25f), &half);
    // Durations match exactly, without a tolerance.
    EXPECT_NE(&Helpers::GetWait(0.50001f), &half);
    EXPECT_EQ(&Helpers::GetWait(0.5f), &half);  // later entries leave earlier ones in place
    EXPECT_DOUBLE_EQ(half.seconds, 0.5);

    kv::test::TestWorld w;
    auto& ticker = w.Create("Ticker").AddComponent<HalfSecondTicker>();
    w.StepSeconds(2.0);
    // 2.0 s / 0.5 s = 4 intervals.
    EXPECT_EQ(ticker.ticks, 4);
}

TEST_F(UtilitiesHelpers, IsOverUiFollowsThePointer) {
    kv::test::TestWorld w;
    kv::SceneObject& canvas = w.Create("Canvas");
    canvas.AddComponent<kv::Canvas>();
    canvas.AddComponent<kv::UiRect>();
    kv::SceneObject& button = w.Create("Button", &canvas.Place());
    // With no position given it sits at the middle of the screen, so the centre hits it and (2,
    // 2), near a corner, misses.
    button.AddComponent<kv::UiRect>().size = {100, 100};
    button.AddComponent<kv::UiImage>();

    kv::InputSystem& input = kv::Input::System();
    const kv::Vec2 centre = input.ScreenSize() * 0.5f;
    input.FeedPointerMove(centre);
    w.Step();
    EXPECT_TRUE(Helpers::IsOverUI());
    input.FeedPointerMove({2, 2});
    w.Step();
    EXPECT_FALSE(Helpers::IsOverUI());
    input.FeedPointerMove(centre);
    w.Step();
    // No step follows, so the answer must come from the image's present setting and not from a
    // result stored in the last step.
    button.GetComponent<kv::UiImage>()->raycastTarget = false;
    EXPECT_FALSE(Helpers::IsOverUI());
}

TEST_F(UtilitiesHelpers, NearestPointOfTheInfiniteLine) {
    struct Case {
        Vec3 start, end, point, expected;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0}, {10, 0, 0}, {20, 5, 0}, {20, 0, 0}},  // beyond the end
        {{0, 0, 0}, {10, 0, 0}, {-3, 0, 4}, {-3, 0, 0}},  // before the start
        {{0, 0, 0}, {10, 0, 0}, {4, 7, -2}, {4, 0, 0}},
        {{1, 1, 1}, {1, 1, 3}, {5, 6, 2}, {1, 1, 2}},
        {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {1, 1, 0}},
    };
    for (const Case& tc : cases) {
        // The point is projected without clamping to the segment: x = 20 stays 20 though the end
        // is at 10. In the last case (2, 0, 0) falls on the diagonal at (1, 1, 0).
        EXPECT_EQ(Helpers::NearestPoint(tc.start, tc.end, tc.point), tc.expected)
            << tc.start << " " << tc.end << " " << tc.point;
    }
}

TEST_F(UtilitiesHelpers, NearestPointOfCoincidentEndsIsNotANumber) {
    // The second end is about 0.000005 away, close enough to count as coincident. Neither pair
    // gives a direction, so callers get NaN in all three components and must test for it.
    for (Vec3 end : {Vec3(1, 1, 1), Vec3(1, 1, 1.000005f)}) {
        const Vec3 r = Helpers::NearestPoint({1, 1, 1}, end, {4, 5, 6});
        EXPECT_TRUE(std::isnan(r.x) && std::isnan(r.y) && std::isnan(r.z)) << r;
    }
}

TEST_F(UtilitiesHelpers, InverseCurveSwapsTimeAndValueWithFlatTangents) {
    // Its keys (0, 0) and (1, 2) become (0, 0) and (2, 1) in the inverse.
    const kv::Curve rising = kv::Curve::Linear(0, 0, 1, 2);  // slopes of 2 are not carried over
    const kv::Curve inverse = Helpers::GetInverseCurve(rising);
    ASSERT_EQ(inverse.Keys().size(), 2u);
    const kv::Keyframe& k0 = inverse.Keys()[0];
    const kv::Keyframe& k1 = inverse.Keys()[1];
    EXPECT_EQ(k0.time, 0.0f);
    EXPECT_EQ(k0.value, 0.0f);
    EXPECT_EQ(k1.time, 2.0f);
    EXPECT_EQ(k1.value, 1.0f);
    for (const kv::Keyframe& k : inverse.Keys()) {
        EXPECT_EQ(k.inTangent, 0.0f);
        EXPECT_EQ(k.outTangent, 0.0f);
    }
    EXPECT_EQ(rising.Keys()[1].time, 1.0f);  // the given curve is left as it was

    // Flat ends make the middle of the inverse the smooth-step midpoint.
    EXPECT_FLOAT_EQ(Helpers::InverseEvaluate(rising, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(Helpers::InverseEvaluate(rising, 2.0f), 1.0f);
    // 0.5 is a quarter of the way from 0 to 2, and smooth-step gives 3 * 0.0625 - 2 * 0.015625 =
    // 0.15625; a straight inverse would give 0.25.
    EXPECT_FLOAT_EQ(Helpers::InverseEvaluate(rising, 0.5f), 0.15625f);
}

TEST_F(UtilitiesHelpers, RepeatedValuesKeepTheFirstKeyOfTheInverse) {
    // Keys are time, value and two tangents. Swapped, the first two both land at time 1, where
    // just one can stay.
    const kv::Curve plateau({{0, 1, 0, 0}, {1, 1, 0, 0}, {2, 3, 0, 0}});
    const kv::Curve inverse = Helpers::GetInverseCurve(plateau);
    ASSERT_EQ(inverse.Keys().size(), 2u);
    EXPECT_EQ(inverse.Keys()[0].time, 1.0f);
    EXPECT_EQ(inverse.Keys()[0].value, 0.0f);  // from the key at time 0, not the one at time 1
    EXPECT_EQ(inverse.Keys()[1].time, 3.0f);
    EXPECT_EQ(inverse.Keys()[1].value, 2.0f);
    EXPECT_FLOAT_EQ(Helpers::InverseEvaluate(plateau, 1.0f), 0.0f);
}

}  // namespace

namespace QuenlowGames::Utils {
namespace {

// The camera looks along z from -10, so the element at mid-screen maps to the world origin in x
// and y.
TEST(UtilitiesCanvasElement, WorldPointOnTheElementsPlaneThroughItsScreenPosition) {
    kv::test::TestWorld w;
    kv::SceneObject& eye = w.Create("Camera");
    eye.Place().SetPosition({0, 0, -10});
    auto& camera = eye.AddComponent<kv::Camera>();
    kv::SceneObject& canvasObject = w.Create("Canvas");
    canvasObject.AddComponent<kv::Canvas>();
    canvasObject.AddComponent<kv::UiRect>();
    kv::SceneObject& centre = w.Create("Centre", &canvasObject.Place());
    centre.AddComponent<kv::UiRect>();  // at the middle of the screen
    kv::SceneObject& right = w.Create("Right", &canvasObject.Place());
    auto& rightRect = right.AddComponent<kv::UiRect>();
    rightRect.position = {120, 0};

    kv::Vec2 a = Helpers::GetWorldPositionOfCanvasElement(*centre.GetComponent<kv::UiRect>(), camera);
    EXPECT_NEAR(a.x, 0, 1e-3f);
    EXPECT_NEAR(a.y, 0, 1e-3f);
    kv::Vec2 b = Helpers::GetWorldPositionOfCanvasElement(rightRect, camera);
    // Only a lower bound, since the exact x depends on the camera's view and the screen size.
    EXPECT_GT(b.x, 0.5f);
    EXPECT_NEAR(b.y, 0, 1e-3f);
    // An element whose plane runs along the ray has no such point.
    centre.Place().SetRotation(kv::Quat::Euler(0, 90, 0));
    // A quarter turn about y makes the plane contain the view ray, so they have no single crossing
    // and the result is NaN.
    kv::Vec2 c = Helpers::GetWorldPositionOfCanvasElement(*centre.GetComponent<kv::UiRect>(), camera);
    EXPECT_TRUE(std::isnan(c.x));
}

}  // namespace
}  // namespace QuenlowGames::Utils
