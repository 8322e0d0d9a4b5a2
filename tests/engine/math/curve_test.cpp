#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/math/curve.h"

namespace kv {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Tangents are slopes per unit of time, so they are scaled by the segment length of 2. At t = 0.5,
// a quarter of the way in, the parts are 0.15625 * 4 + 0.140625 * 2 * 3 + 0.046875 * 2 = 1.5625.
TEST(MathCurve, HermiteMatchesHandComputedValues) {
    // Left key's out tangent 3, right key's in tangent -1; the other two tangents must not be read.
    const Curve curve({{0, 0, 100, 3}, {2, 4, -1, -100}});
    struct Case { float t, expected; };
    const Case cases[] = {
        {0, 0}, {0.5f, 1.5625f}, {1, 3}, {1.5f, 3.9375f}, {2, 4},
    };
    for (const Case& c : cases) EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f) << c.t;
}

TEST(MathCurve, HermiteReproducesAQuadraticAcrossManySegments) {
    // Keys on v = t^2 with slope 2t: each cubic segment is exact, so any wrong segment shows.
    std::vector<Keyframe> keys;
    // Keys are handed over in descending time, so the constructor has to sort them.
    for (int i = 10; i >= 0; --i) {
        const float t = static_cast<float>(i);
        keys.push_back({t, t * t, 2 * t, 2 * t});
    }
    const Curve curve(keys);
    for (float t : {0.25f, 1.0f, 3.5f, 6.75f, 9.9f})
        EXPECT_NEAR(curve.Evaluate(t), t * t, 1e-3f) << t;
}

TEST(MathCurve, FactoriesMakeLinesAndEases) {
    const Curve line = Curve::Linear(0, 1, 4, 9);
    EXPECT_NEAR(line.Evaluate(1), 3, 1e-5f);
    EXPECT_NEAR(line.Evaluate(3), 7, 1e-5f);
    // With level tangents at both ends the curve is 3t^2 - 2t^3, giving 0.1875 - 0.03125 = 0.15625
    // at a quarter.
    const Curve ease = Curve::EaseInOut(0, 0, 1, 1);
    EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6f);
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(ease.Evaluate(0.01f), 0.000298f, 1e-6f);  // flat start
    const Curve flat = Curve::Constant(2.5f);
    EXPECT_EQ(flat.Evaluate(-3), 2.5f);
    EXPECT_EQ(flat.Evaluate(0.4f), 2.5f);
    EXPECT_EQ(flat.Keys().size(), 2u);
}

TEST(MathCurve, OutsideTheKeysValuesAreClamped) {
    const Curve curve({{1, 5}, {3, -2}});
    EXPECT_EQ(curve.Evaluate(-100), 5);
    EXPECT_EQ(curve.Evaluate(1), 5);
    EXPECT_EQ(curve.Evaluate(3), -2);
    EXPECT_EQ(curve.Evaluate(1e9f), -2);
    // A curve without keys evaluates to 0, and one with a single key returns its value on both
    // sides whatever its tangents.
    EXPECT_EQ(Curve().Evaluate(0.5f), 0);
    EXPECT_EQ(Curve({{2, 7, 4, 4}}).Evaluate(-1), 7);
    EXPECT_EQ(Curve({{2, 7, 4, 4}}).Evaluate(10), 7);
}

TEST(MathCurve, InfiniteTangentsHoldTheLeftValue) {
    // Either side can make a step: the first segment has an infinite out tangent on its left key,
    // the second an infinite in tangent on its right key. The new value appears exactly at the
    // next key's time.
    const Curve curve({{0, 1, 0, kInf}, {1, 5, 0, 0}, {2, 3, -kInf, 0}, {3, 0, 0, 0}});
    EXPECT_EQ(curve.Evaluate(0.5f), 1);
    EXPECT_EQ(curve.Evaluate(0.999f), 1);
    EXPECT_EQ(curve.Evaluate(1), 5);
    EXPECT_EQ(curve.Evaluate(1.99f), 5);
    EXPECT_EQ(curve.Evaluate(2), 3);
    EXPECT_NEAR(curve.Evaluate(2.5f), 1.5f, 1e-5f);  // ordinary segment after the steps
}

TEST(MathCurve, KeysStaySortedAndTimesUnique) {
    Curve curve;
    curve.AddKey({2, 20});
    curve.AddKey({0, 0});
    curve.AddKey({1, 10});
    curve.AddKey({1, 99});  // a key already sits at 1
    ASSERT_EQ(curve.Keys().size(), 3u);
    EXPECT_EQ(curve.Keys()[0].time, 0);
    EXPECT_EQ(curve.Keys()[1].value, 10);
    EXPECT_EQ(curve.Keys()[2].time, 2);

    // Of the two keys at time 3 the one listed first survives, the same rule AddKey follows.
    const Curve given({{3, 30}, {1, 10}, {3, 99}, {2, 20}});
    ASSERT_EQ(given.Keys().size(), 3u);
    EXPECT_EQ(given.Keys()[0].time, 1);
    EXPECT_EQ(given.Keys()[2].value, 30);
}

}  // namespace
// Copies share their keys (a thousand pooled balls read one array); a key added to one copy must leave the
// others as they were.
TEST(MathCurve, AKeyAddedToACopyLeavesTheOthersAlone) {
    const Curve original({{0, 0, 0, 0}, {1, 10, 0, 0}});
    Curve copy = original;
    Curve other = original;
    EXPECT_EQ(&copy.Keys(), &original.Keys()) << "copies share the keys";
    copy.AddKey({0.5f, 100, 0, 0});
    EXPECT_EQ(copy.Keys().size(), 3u);
    EXPECT_EQ(original.Keys().size(), 2u);
    EXPECT_EQ(other.Keys().size(), 2u);
    EXPECT_EQ(original.Evaluate(0.5f), 5.0f);
    EXPECT_EQ(copy.Evaluate(0.5f), 100.0f);
    Curve empty;
    EXPECT_TRUE(empty.Keys().empty());
    EXPECT_EQ(empty.Evaluate(1), 0.0f);
    empty.AddKey({2, 7, 0, 0});
    EXPECT_EQ(empty.Evaluate(0), 7.0f);
}

}  // namespace kv
