/*
 * Pins down the numeric conventions of the vector types: tolerant equality, angles in degrees, the
 * handedness of cross products, and the results for tiny or zero vectors. Because == forgives
 * differences up to about 1e-5, checks that need an exact answer compare squared lengths or single
 * components instead. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace kv {
namespace {

TEST(MathVec, EqualityIsWithinOneHundredThousandth) {
    // Floats near 3 are about 2.4e-7 apart, so both offsets survive rounding and land on their own
    // side of 1e-5.
    EXPECT_EQ(Vec3(1, 2, 3), Vec3(1, 2, 3 + 9e-6f));
    EXPECT_NE(Vec3(1, 2, 3), Vec3(1, 2, 3 + 1.2e-5f));
    // Every component here is under 1e-5 in both pairs, so the results differ only if the distance
    // as a whole is compared.
    EXPECT_EQ(Vec3(6e-6f, 6e-6f, 0), Vec3::Zero());  // distance 8.5e-6
    EXPECT_NE(Vec3(8e-6f, 8e-6f, 0), Vec3::Zero());  // distance 1.13e-5
    EXPECT_EQ(Vec2(0.5f, 0.25f), Vec2(0.5f, 0.25f + 5e-6f));
    EXPECT_NE(Vec2(0, 0), Vec2(0, 2e-5f));
}

TEST(MathVec, NormalizedGivesZeroForTinyVectors) {
    EXPECT_EQ(Vec3(3, 4, 0).Normalized(), Vec3(0.6f, 0.8f, 0));
    EXPECT_FLOAT_EQ(Vec3(1e-3f, 0, 0).Normalized().Length(), 1);
    // Compared with exact 0, since == on vectors would also accept an unchanged 1e-6.
    EXPECT_EQ(Vec3(1e-6f, 0, 0).Normalized().SqrLength(), 0);
    EXPECT_EQ(Vec3::Zero().Normalized().SqrLength(), 0);
    EXPECT_EQ(Vec2(0, 1e-7f).Normalized().SqrLength(), 0);
}

TEST(MathVec, AngleIsUnsignedDegreesAndZeroForTinyVectors) {
    struct Case { Vec3 a, b; float expected; };
    const Vec3 v{0.1f, 0.2f, 0.3f};
    const Vec3 w{9.15779114f, -1.76424217f, 0.663305283f};  // its cosine with w * -6.05 rounds below -1
    const Case cases[] = {
        {Vec3::Forward(), Vec3::Right(), 90},
        {Vec3::Forward(), Vec3::Back(), 180},
        {Vec3::Forward(), Vec3::Forward() * 5, 0},
        {Vec3::Forward(), Vec3(1, 0, 1), 45},
        {Vec3::Up(), Vec3(0, -2, 0.0f), 180},
        {v, v * 7, 0},      // a cosine that rounds above 1 must not give NaN
        {v, -v * 3, 180},   // nor one below -1
        {w, w * -6.04898214f, 180},
        {Vec3(1, 0, 0), Vec3(1, 1e-3f, 0), 0.0572958f},
        {Vec3::Zero(), Vec3::Right(), 0},
        {Vec3(1e-6f, 0, 0), Vec3::Up(), 0},
        {Vec3::Up(), Vec3(0, 0, 5e-6f), 0},
    };
    for (const Case& c : cases) {
        const float angle = Vec3::Angle(c.a, c.b);
        // The 1e-3 slope is the strict case: its cosine is about 1 - 5e-7, where one float step of
        // 6e-8 already shifts the angle by some 0.003 degrees.
        EXPECT_NEAR(angle, c.expected, 1e-4f) << c.a << " " << c.b;
    }
    EXPECT_NEAR(Vec2::Angle(Vec2(1, 0), Vec2(-1, 1)), 135, 1e-4f);
    EXPECT_EQ(Vec2::Angle(Vec2(1, 0), Vec2(0, 1e-6f)), 0);
}

TEST(MathVec, SignedAngleIsPositiveForTurnsToTheRightAboutUp) {
    EXPECT_NEAR(Vec3::SignedAngle(Vec3::Forward(), Vec3::Right(), Vec3::Up()), 90, 1e-4f);
    EXPECT_NEAR(Vec3::SignedAngle(Vec3::Forward(), Vec3::Left(), Vec3::Up()), -90, 1e-4f);
    EXPECT_NEAR(Vec3::SignedAngle(Vec3::Forward(), Vec3::Right(), Vec3::Down()), -90, 1e-4f);
    EXPECT_EQ(Vec3::Cross(Vec3::Forward(), Vec3::Right()), Vec3::Up());
    EXPECT_EQ(Vec3::Cross(Vec3::Right(), Vec3::Up()), Vec3::Forward());
}

TEST(MathVec, MoveTowardsStepsByTheDeltaAndLandsExactly) {
    const Vec3 start{1, 2, 3};
    const Vec3 target{4, 6, 3};  // 5 away
    const Vec3 step = Vec3::MoveTowards(start, target, 2);
    // The two distances add up to the full 5, so the step must lie on the straight segment.
    EXPECT_NEAR(Vec3::Distance(start, step), 2, 1e-5f);
    EXPECT_NEAR(Vec3::Distance(step, target), 3, 1e-5f);
    const Vec3 landed = Vec3::MoveTowards(start, target, 5);
    // Landing must copy the target exactly, which == could not show.
    EXPECT_TRUE(landed.x == target.x && landed.y == target.y && landed.z == target.z);
    EXPECT_EQ(Vec3::MoveTowards(start, target, -1), start);
    EXPECT_EQ(Vec3::MoveTowards(start, target, 0), start);
    EXPECT_EQ(Vec2::MoveTowards(Vec2(0, 0), Vec2(0, 3), 1), Vec2(0, 1));
}

TEST(MathVec, ProjectionsAndClamping) {
    // The normal need not have unit length, and a zero normal leaves the vector as it was.
    EXPECT_EQ(Vec3::ProjectOnPlane(Vec3(1, 2, 3), Vec3::Up() * 5), Vec3(1, 0, 3));
    EXPECT_EQ(Vec3::ProjectOnPlane(Vec3(1, 2, 3), Vec3::Zero()), Vec3(1, 2, 3));
    EXPECT_EQ(Vec3::ClampLength(Vec3(3, 4, 0), 2.5f), Vec3(1.5f, 2, 0));
    EXPECT_EQ(Vec3::ClampLength(Vec3(3, 4, 0), 10), Vec3(3, 4, 0));
    EXPECT_EQ(Vec3::Lerp(Vec3::Zero(), Vec3(2, 4, 6), 2), Vec3(2, 4, 6));
    EXPECT_EQ(Vec3::LerpUnclamped(Vec3::Zero(), Vec3(2, 4, 6), 1.5f), Vec3(3, 6, 9));
    EXPECT_EQ(Vec3::Scale(Vec3(1, 2, 3), Vec3(2, 3, 4)), Vec3(2, 6, 12));
    EXPECT_EQ(2.0f * Vec3(1, 2, 3), Vec3(1, 2, 3) * 2.0f);
}

}  // namespace
}  // namespace kv
