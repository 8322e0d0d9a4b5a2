// Easing curves: exact ends, known points, and the mirror laws that tie each family together.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/tween/ease.h"

namespace kv {
namespace {

TEST(TweenEase, EveryEasingStartsAtZeroAndEndsAtOneExactly) {
    // The cast relies on the easings being numbered from 0 to kEaseCount - 1 without gaps.
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(EaseName(e));
        // Exact comparison, not a tolerance: a tween must land on its end value itself. Times
        // outside the range are held to the nearer end, so -0.5 gives 0 and 1.5 gives 1.
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.5f), 1.0f);
    }
}

TEST(TweenEase, TheInlineDefaultEasingGivesTheBitsOfTheGeneralOne) {
    // Every float in (0, 1) a stride apart, and the edges.
    for (uint32_t bits = 1; bits < 0x3F800000u; bits += 4093) {
        float t;
        std::memcpy(&t, &bits, sizeof t);
        float inlined = Evaluate(Ease::OutQuad, t), general = detail::EvaluateOutOfLine(Ease::OutQuad, t);
        // memcmp also tells 0.0 from -0.0, which == would not. ASSERT stops at the first
        // difference instead of reporting thousands.
        ASSERT_EQ(std::memcmp(&inlined, &general, sizeof t), 0) << t;
    }
    // The largest float below 1, which the stride can step over.
    const float last = std::nextafter(1.0f, 0.0f);
    EXPECT_EQ(Evaluate(Ease::OutQuad, last), detail::EvaluateOutOfLine(Ease::OutQuad, last));
    // NaN fails every ordered comparison, so a check like t <= 0 alone would let it through into
    // the curve.
    EXPECT_EQ(Evaluate(Ease::OutQuad, NAN), 0.0f);
}

TEST(TweenEase, KnownPoints) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The values follow from the formulas: OutQuint at 0.5 is 1 - 0.5^5 = 0.96875, and InExpo is
    // 2^(10 x (0.5 - 1)) = 0.03125. A Flash swing lasts 0.2, so 0.1 is half-way up the first and
    // 0.4 the end of the second.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.5f, 0.5f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
        {Ease::InOutSine, 0.25f, (1.0f - std::sqrt(0.5f)) / 2.0f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 1.0f, 1.0f},
        {Ease::Flash, 0.1f, 0.5f},  // five even swings: up, down, up, down, up
        {Ease::Flash, 0.2f, 1.0f},
        {Ease::Flash, 0.4f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

// Out(t) = 1 - In(1 - t), and each InOut is point-symmetric about (0.5, 0.5), for every family.
TEST(TweenEase, OutMirrorsInAndInOutIsSymmetric) {
    // The order within a row matters, because the loop unpacks it as in, out, in-out. Linear and
    // Flash have no such trio and are left out.
    const std::array<std::array<Ease, 3>, 11> families = {{
        {Ease::InSine, Ease::OutSine, Ease::InOutSine},
        {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
        {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
        {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
        {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
        {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
        {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
        {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
        {Ease::InBack, Ease::OutBack, Ease::InOutBack},
        {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
        {Ease::InFlash, Ease::OutFlash, Ease::InOutFlash},
    }};
    for (const auto& [in, out, inOut] : families) {
        SCOPED_TRACE(EaseName(in));
        for (float t = 0.05f; t < 1.0f; t += 0.05f) {
            // With Quad at t = 0.25, Out gives 0.4375 and In(0.75) gives 0.5625, which add up to
            // 1.
            EXPECT_NEAR(Evaluate(out, t), 1.0f - Evaluate(in, 1.0f - t), 2e-5f) << "t " << t;
            EXPECT_NEAR(Evaluate(inOut, t) + Evaluate(inOut, 1.0f - t), 1.0f, 2e-5f) << "t " << t;
        }
        // The InOut is the In curve squeezed into the first half (elastic and back use their own
        // in-out period and overshoot).
        if (in != Ease::InElastic && in != Ease::InBack) {
            // With Quad, InOut(0.2) = 2 x 0.04 = 0.08, and In(0.4) / 2 = 0.16 / 2 = 0.08.
            EXPECT_NEAR(Evaluate(inOut, 0.2f), Evaluate(in, 0.4f) / 2.0f, 2e-5f);
        }
    }
}

// Only the time is held to 0..1, not the result. By the mirror law OutBack(0.7) is 1 -
// InBack(0.3), so the first two checks see the same overshoot from both ends.
TEST(TweenEase, OvershootingCurvesLeaveTheUnitRange) {
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_LT(Evaluate(Ease::InBack, 0.3f), 0.0f);
    EXPECT_GT(Evaluate(Ease::OutElastic, 0.1f), 1.0f);
}

}  // namespace
}  // namespace kv
