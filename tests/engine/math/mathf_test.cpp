/*
 * Exercises the scalar helpers at the inputs where simple formulas go wrong: wraparound, ties,
 * zero spans, limits of int and steps past a target. Exact comparison is used where the result
 * must land on a value, and a tolerance where rounding is expected.
 */
#include <gtest/gtest.h>

#include <limits>

#include <cmath>

#include "engine/math/mathf.h"

namespace kv {
namespace {

// The range excludes -180 and includes 180, so a half turn comes out positive in both directions:
// 180 to 0 gives 180, not -180.
TEST(MathScalar, DeltaAngleIsShortestSignedTurnInHalfOpenRange) {
    struct Case { float a, b, expected; };
    const Case cases[] = {
        {0, 90, 90},    {0, 270, -90},   {350, 10, 20},  {10, 350, -20}, {0, 180, 180},
        {180, 0, 180},  {0, -180, 180},  {720, 45, 45},  {0, 540, 180},  {-30, 30, 60},
        {90, 89, -1},   {0, 359.5f, -0.5f},
    };
    for (const Case& c : cases) {
        const float d = Mathf::DeltaAngle(c.a, c.b);
        EXPECT_NEAR(d, c.expected, 1e-4f) << c.a << " -> " << c.b;
        // The tolerance above would accept a value slightly past 180, so the bounds are checked
        // separately and exactly.
        EXPECT_TRUE(d > -180.0f && d <= 180.0f) << d;
    }
}

TEST(MathScalar, RepeatWrapsIntoRange) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(370, 360), 10);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-10, 360), 350);
    EXPECT_FLOAT_EQ(Mathf::Repeat(2.5f, 1), 0.5f);
    // A zero length has no remainder to take, so the answer is defined as 0 rather than NaN.
    EXPECT_EQ(Mathf::Repeat(5, 0), 0);
    // 360 - 1e-7 has no float of its own and rounds to 360, which is why the upper bound is
    // inclusive here.
    const float tiny = Mathf::Repeat(-1e-7f, 360);
    EXPECT_TRUE(tiny >= 0 && tiny <= 360) << tiny;
}

// Adding 0.5 and flooring would fail here: 0.49999997 + 0.5 rounds to 1 in float, and 10000001 +
// 0.5 rounds to 10000002.
TEST(MathScalar, RoundToIntSendsHalvesToEven) {
    struct Case { float v; int expected; };
    const Case cases[] = {
        {2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-3.5f, -4}, {4.5f, 4}, {7.5f, 8},
        {0.49999997f, 0}, {2.5000002f, 3}, {-0.5f, 0}, {1e7f + 1, 10000001},
        // Beyond an int's range (a crit on an authored damage of 1e10): held at the ends, never undefined.
        {1e10f, 2147483647}, {-1e10f, -2147483648}, {2147483648.0f, 2147483647},
        {std::numeric_limits<float>::infinity(), 2147483647}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Mathf::RoundToInt(c.v), c.expected) << c.v;
    EXPECT_EQ(Mathf::FloorToInt(-3e9f), std::numeric_limits<int>::min());
    EXPECT_EQ(Mathf::CeilToInt(3e9f), std::numeric_limits<int>::max());
}

// A negative step counts as no movement instead of moving away, so 1 towards 4 by -2 stays at 1.
TEST(MathScalar, MoveTowardsLandsExactlyAndNeverOvershoots) {
    struct Case { float cur, target, step, expected; };
    const Case cases[] = {
        {0, 10, 3, 3}, {0, 10, 20, 10}, {5, -5, 2, 3}, {0.5f, 0.75f, 0.25f, 0.75f},
        {1, 4, 0, 1},  {1, 4, -2, 1},   {2, 2, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mathf::MoveTowards(c.cur, c.target, c.step), c.expected) << c.cur << " " << c.step;
}

TEST(MathScalar, InterpolationClampsWhereTheNameSaysSo) {
    EXPECT_EQ(Mathf::Lerp(2, 4, 1.5f), 4);
    EXPECT_EQ(Mathf::Lerp(2, 4, -1), 2);
    EXPECT_EQ(Mathf::LerpUnclamped(2, 4, 1.5f), 5);
    EXPECT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    EXPECT_EQ(Mathf::InverseLerp(2, 4, 9), 1);
    // An empty span returns 0 instead of dividing by zero.
    EXPECT_EQ(Mathf::InverseLerp(3, 3, 3), 0);
    // The short turn from 350 to 10 is +20, so halfway is 350 + 10 = 360; the result is not
    // wrapped back to 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);
    EXPECT_EQ(Mathf::Clamp01(-0.5f), 0);
}

TEST(MathScalar, SignAndApproximately) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1);
    EXPECT_EQ(Mathf::Sign(-3), -1);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0000001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 1e-7f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-4f));
}

}  // namespace
}  // namespace kv
