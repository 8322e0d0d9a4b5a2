#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

#include "engine/math/random.h"

namespace kv {
namespace {

TEST(MathRandom, StreamMatchesTheReferenceGenerator) {
    // First outputs of the reference PCG32 for initial state 42 on sequence 54.
    Rng rng(42);
    const uint32_t expected[] = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    for (uint32_t e : expected) EXPECT_EQ(rng.NextU32(), e);
}

TEST(MathRandom, SameSeedSameNumbersAndTheGlobalIsOneStream) {
    // Both streams start alike and must consume the same draws per call; one extra draw on either
    // side would make all later values differ.
    Random::Seed(1234);
    Rng mine(1234);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(Random::Value(), mine.Value());
        EXPECT_EQ(Random::Range(-3.0f, 8.0f), mine.Range(-3.0f, 8.0f));
        EXPECT_EQ(Random::Range(0, 1000), mine.Range(0, 1000));
        const Vec3 a = Random::InsideUnitSphere(), b = mine.InsideUnitSphere();
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z);
    }
    Rng other(1235);
    Rng again(1234);
    int same = 0;
    for (int i = 0; i < 20; ++i) same += other.NextU32() == again.NextU32();
    // Neighbouring seeds must give unrelated streams, though a single chance match is tolerated.
    EXPECT_LT(same, 2);
}

TEST(MathRandom, FloatRangeIsClosedAtBothEnds) {
    Rng rng(7);
    // Two neighbouring floats: each draw rounds to one end, so both ends must come up.
    const float lo = 1.0f, hi = std::nextafter(1.0f, 2.0f);
    std::set<float> seen;
    for (int i = 0; i < 200; ++i) {
        const float v = rng.Range(lo, hi);
        ASSERT_TRUE(v == lo || v == hi) << v;
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 2u);

    for (int i = 0; i < 2000; ++i) {
        const float v = rng.Range(0.1f, 0.7f);
        ASSERT_TRUE(v >= 0.1f && v <= 0.7f) << v;
        // Reversed bounds are accepted for floats, unlike the int version, which returns its first
        // argument.
        const float r = rng.Range(5.0f, -5.0f);  // bounds in either order
        ASSERT_TRUE(r >= -5.0f && r <= 5.0f) << r;
        const float u = rng.Value();
        ASSERT_TRUE(u >= 0.0f && u <= 1.0f) << u;
    }
    EXPECT_EQ(rng.Range(2.5f, 2.5f), 2.5f);
}

TEST(MathRandom, ExtremeRawDrawsReachTheBoundsExactly) {
    // Seeds worked out backwards through the generator so that the first draw is all ones or all zeros.
    const uint64_t allOnes = 0x7dda791f30b4e6b2ULL, allZeros = 0xff4f036f72a8b152ULL;
    ASSERT_EQ(Rng(allOnes).NextU32(), 0xFFFFFFFFu);
    ASSERT_EQ(Rng(allZeros).NextU32(), 0u);
    EXPECT_EQ(Rng(allOnes).Value(), 1.0f);
    EXPECT_EQ(Rng(allZeros).Value(), 0.0f);
    EXPECT_EQ(Rng(allOnes).Range(0.1f, 0.7f), 0.7f);
    EXPECT_EQ(Rng(allZeros).Range(0.1f, 0.7f), 0.1f);
    // Computing low + span * 1 would give 0 here, because 3 is lost when added to 1e30. The upper
    // bound has to be returned exactly.
    EXPECT_EQ(Rng(allOnes).Range(-1e30f, 3.0f), 3.0f);
    EXPECT_EQ(Rng(allOnes).Range(0, 10), 9);
    EXPECT_EQ(Rng(allZeros).Range(0, 8), 0);
}

TEST(MathRandom, IntRangeIsHalfOpenAndUnbiased) {
    Rng rng(99);
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        const int v = rng.Range(0, 3);
        ASSERT_TRUE(v >= 0 && v < 3) << v;
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 3u);
    // An empty or reversed int range has no value to pick, so the first bound comes back.
    EXPECT_EQ(rng.Range(5, 5), 5);
    EXPECT_EQ(rng.Range(5, 2), 5);
    EXPECT_EQ(rng.Range(-4, -3), -4);
    for (int i = 0; i < 100; ++i) {
        // This span is 2^32 - 1, too wide for an int, so the width must be computed in a larger or
        // unsigned type.
        const int v = rng.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }

    // A span of 3 * 2^30: reducing 32 random bits by modulo would put half the draws in the first third.
    const int lo = INT_MIN, hi = static_cast<int>(int64_t{INT_MIN} + 3 * (int64_t{1} << 30));
    int firstThird = 0;
    const int draws = 6000;
    for (int i = 0; i < draws; ++i) {
        const int v = rng.Range(lo, hi);
        ASSERT_TRUE(v >= lo && v < hi);
        // With modulo, the top quarter of the 2^32 raw values would wrap onto the first third,
        // giving 2/4 instead of 1/3. The tolerance of 0.03 is about five standard deviations for
        // 6000 draws, far less than that gap.
        firstThird += v < lo + (1 << 30);
    }
    EXPECT_NEAR(static_cast<double>(firstThird) / draws, 1.0 / 3.0, 0.03);
}

TEST(MathRandom, GeometricSamplesStayInShape) {
    Rng rng(5);
    Vec3 sum;
    for (int i = 0; i < 500; ++i) {
        const Vec3 in = rng.InsideUnitSphere();
        // No tolerance here: samples inside the shape must not exceed the unit radius even by
        // rounding.
        ASSERT_LE(in.SqrLength(), 1.0f);
        ASSERT_LE(rng.InsideUnitCircle().SqrLength(), 1.0f);
        const Vec3 on = rng.OnUnitSphere();
        ASSERT_NEAR(on.Length(), 1.0f, 1e-5f);
        sum += on;
    }
    // The mean of 500 evenly spread unit vectors typically has a length near 1 / sqrt(500) =
    // 0.045, so 0.15 leaves room for chance.
    EXPECT_LT((sum / 500.0f).Length(), 0.15f);  // no favoured direction
}

TEST(MathRandom, APointInTheBallIsTheFirstTryOfThreeRangeDrawsThatLandsInIt) {
    // The sphere's samples against the rule they must keep to the bit (play draws them from the shared
    // stream): three Range(-1, 1) draws a try, the first try within the ball; on the sphere, the first
    // such point not within 1e-2 of the centre, divided by its length. Same points, same stream after.
    for (uint64_t seed = 0; seed < 40; ++seed) {
        Rng fast(seed), rule(seed);
        for (int i = 0; i < 300; ++i) {
            const bool on = i % 3 == 0;
            const Vec3 got = on ? fast.OnUnitSphere() : fast.InsideUnitSphere();
            Vec3 want;
            for (;;) {
                const Vec3 p{rule.Range(-1.0f, 1.0f), rule.Range(-1.0f, 1.0f), rule.Range(-1.0f, 1.0f)};
                if (p.SqrLength() > 1.0f) continue;
                if (!on) {
                    want = p;
                    break;
                }
                if (p.SqrLength() > 1e-4f) {
                    want = p / std::sqrt(p.SqrLength());
                    break;
                }
            }
            ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << seed << " " << i;
            ASSERT_EQ(fast.State(), rule.State()) << seed << " " << i;
        }
    }
}

}  // namespace
}  // namespace kv
