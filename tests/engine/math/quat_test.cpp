/*
 * Checks quaternion rotations against results known by hand. The turn about an axis is pinned
 * first, and the later tests use it as the yardstick for Euler angles, looking along a direction,
 * stepping and blending. Most comparisons use ==, which accepts the same rotation within a
 * tolerance and with either sign, so tests that need more measure the angle left over or compare
 * the components exactly. Each test builds its own values, and none depends on another having run.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <vector>

#include "engine/math/mathf.h"
#include "engine/math/quat.h"

namespace kv {
namespace {

// Takes degrees, as AngleAxis does, so an expected vector can be written with the same angle as
// the turn.
float Sin(float deg) { return std::sin(deg * Mathf::Deg2Rad); }
float Cos(float deg) { return std::cos(deg * Mathf::Deg2Rad); }

// Stricter than ==: a negated or rescaled quaternion is the same rotation but fails here. The
// floats are compared by value, so 0 equals -0 and a NaN never matches.
bool BitEqual(Quat a, Quat b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

TEST(MathQuat, RotationConventionsHoldForEveryAxis) {
    // The expected vector is a function of the angle, so one row covers every angle in the loop
    // below. The lambdas capture nothing, which is what lets them convert to a plain function
    // pointer.
    struct Case { const char* name; Vec3 axis; Vec3 input; Vec3 (*expected)(float); };
    const Case cases[] = {
        {"z turns up", Vec3::Forward(), Vec3::Up(), [](float a) { return Vec3(-Sin(a), Cos(a), 0); }},
        {"x turns forward", Vec3::Right(), Vec3::Forward(), [](float a) { return Vec3(0, -Sin(a), Cos(a)); }},
        {"y turns forward", Vec3::Up(), Vec3::Forward(), [](float a) { return Vec3(Sin(a), 0, Cos(a)); }},
        {"y turns right", Vec3::Up(), Vec3::Right(), [](float a) { return Vec3(Cos(a), 0, -Sin(a)); }},
    };
    for (const Case& c : cases) {
        for (float a : {0.0f, 30.0f, 90.0f, -45.0f, 135.0f, 180.0f, 270.0f}) {
            EXPECT_EQ(Quat::AngleAxis(a, c.axis) * c.input, c.expected(a)) << c.name << " by " << a;
        }
    }
    // The plain-language forms: positive yaw turns right seen from above, positive pitch dips the bow.
    EXPECT_EQ(Quat::AngleAxis(90, Vec3::Up()) * Vec3::Forward(), Vec3::Right());
    EXPECT_EQ(Quat::AngleAxis(90, Vec3::Right()) * Vec3::Forward(), Vec3::Down());
    EXPECT_EQ(Quat::AngleAxis(90, Vec3::Forward()) * Vec3::Up(), Vec3::Left());
    // The axis need not be unit length.
    EXPECT_EQ(Quat::AngleAxis(90, Vec3(0, 7, 0)) * Vec3::Forward(), Vec3::Right());
    // A zero axis has no direction to normalise, so the result must be exactly the identity and
    // not NaN.
    EXPECT_TRUE(BitEqual(Quat::AngleAxis(40, Vec3::Zero()), Quat::Identity()));
}

TEST(MathQuat, ProductAppliesTheRightHandSideFirst) {
    const Quat yaw = Quat::AngleAxis(90, Vec3::Up());
    const Quat pitch = Quat::AngleAxis(90, Vec3::Right());
    EXPECT_EQ((yaw * pitch) * Vec3::Forward(), Vec3::Down());   // pitch down, then yaw keeps it down
    EXPECT_EQ((pitch * yaw) * Vec3::Forward(), Vec3::Right());  // yaw right, then pitch leaves x alone
    const Vec3 v{0.3f, -1.2f, 2.0f};
    // Turning by the product must equal turning by one after the other, the right-hand one first.
    EXPECT_EQ((yaw * pitch) * v, yaw * (pitch * v));
    const Quat q = Quat::Euler(20, 75, -30);
    EXPECT_EQ(q * q.Inverse(), Quat::Identity());
    EXPECT_EQ(q.Inverse() * (q * v), v);
}

TEST(MathQuat, EulerAppliesZThenXThenYAboutFixedAxes) {
    const float angles[][3] = {{10, 20, 30}, {-45, 120, 200}, {89, -170, 15}, {0, 0, 90}, {300, 45, 0}};
    for (const auto& a : angles) {
        // The rightmost factor acts first, so this reads as z, then x, then y, each about a fixed
        // axis.
        const Quat composed = Quat::AngleAxis(a[1], Vec3::Up()) * Quat::AngleAxis(a[0], Vec3::Right()) *
                              Quat::AngleAxis(a[2], Vec3::Forward());
        EXPECT_EQ(Quat::Euler(a[0], a[1], a[2]), composed) << a[0] << " " << a[1] << " " << a[2];
        EXPECT_EQ(Quat::Euler(Vec3(a[0], a[1], a[2])), composed);
    }
    // Order made visible: pitch acts before yaw, roll before pitch.
    EXPECT_EQ(Quat::Euler(90, 90, 0) * Vec3::Forward(), Vec3::Down());
    // The roll takes up to left, then the yaw takes left to forward. In the other order the yaw
    // would leave up alone and the result would be left.
    EXPECT_EQ(Quat::Euler(0, 90, 90) * Vec3::Up(), Vec3::Forward());
    EXPECT_EQ(Quat::Euler(90, 0, 90) * Vec3::Up(), Vec3::Left());
}

// The float form for what is only seen stays within a few float steps of the exact one, large angles too.
TEST(MathQuat, TheSeenEulerStaysWithinFloatStepsOfTheExactOne) {
    for (const Vec3 e : {Vec3{0, 0, 0}, Vec3{3, -2, 1}, Vec3{-0.5f, 0.25f, 8}, Vec3{45, 90, -30}, Vec3{170, -170, 179},
                         Vec3{-360, 720, 15}}) {
        SCOPED_TRACE(::testing::Message() << e);
        const Quat exact = Quat::Euler(e), seen = Quat::EulerSeen(e);
        // Component by component, the signs must agree too; == would let a negated quaternion
        // pass.
        EXPECT_NEAR(seen.x, exact.x, 2e-6f);
        EXPECT_NEAR(seen.y, exact.y, 2e-6f);
        EXPECT_NEAR(seen.z, exact.z, 2e-6f);
        EXPECT_NEAR(seen.w, exact.w, 2e-6f);
    }
}

TEST(MathQuat, TheBlendedTurnKeepsThePathOfTheSlerpAndItsEnds) {
    // For what is only seen: the same rotations as the slerp's path, at a pace at most about 8 degrees
    // off on a half turn and less on smaller ones, and the very ends.
    struct Case {
        float degrees;
        float paceOff;  // most degrees ahead of or behind the slerp
    };
    // The largest turn stops at 179 degrees because at 180 both ways round are equally short and
    // the path is ambiguous.
    for (const Case c : {Case{10, 0.01f}, Case{90, 1.2f}, Case{179, 8.3f}}) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees");
        const Quat from = Quat::Euler(10, 20, 30);
        // The turn is applied on the left of the start, so the two ends are exactly that many
        // degrees apart whatever the start is.
        const Quat to = Quat::AngleAxis(c.degrees, Vec3{1, 2, -0.5f}) * from;
        const Quat::SlerpPath path = Quat::SlerpPath::Between(from, to);
        float most = 0;
        for (int i = 0; i <= 20; ++i) {
            const float t = static_cast<float>(i) / 20.0f;
            const Quat blend = path.BlendAt(t), exact = path.At(t);
            // On the path: as far from both ends together as the turn is long.
            EXPECT_NEAR(Quat::Angle(from, blend) + Quat::Angle(blend, to), c.degrees, 0.05f) << t;
            // Both points lie on the same arc at the same t, so the angle between them is purely
            // how far the pace differs.
            most = std::max(most, Quat::Angle(blend, exact));
        }
        EXPECT_LE(most, c.paceOff);
        EXPECT_TRUE(path.BlendAt(0) == from && path.BlendAt(1) == to);
    }
}

TEST(MathQuat, EulerAnglesInvertEuler) {
    // anglesUnique is false where other angles give the same rotation within reach of rounding, or
    // where the pitch is past vertical: 120, 0, 0 is the same turn as 60, 180, 180. Such rows
    // check only the rotation.
    struct Case { Vec3 in; bool anglesUnique; };
    const Case cases[] = {
        {{0, 0, 0}, true},        {{10, 20, 30}, true},     {{350, 10, 200}, true},
        {{45, 135, 270}, true},   {{-30, -60, -90}, true},  {{0, 0, 359.9f}, true},
        {{300, 300, 300}, true},  {{89.5f, 30, 60}, true},  {{-89.5f, 200, 10}, true},
        {{89.99f, 10, 20}, false}, {{-89.99f, 250, 100}, false},
        {{90, 45, 0}, false},     {{-90, 45, 0}, false},    {{90, 30, 40}, false},
        {{270, 10, 350}, false},  {{120, 0, 0}, false},     {{180, 180, 180}, false},
    };
    for (const Case& c : cases) {
        const Quat q = Quat::Euler(c.in);
        const Vec3 out = q.EulerAngles();
        // The range is half open, so a full turn has to read 0 and never 360.
        for (float v : {out.x, out.y, out.z}) EXPECT_TRUE(v >= 0 && v < 360) << c.in << " gave " << out;
        // The pitch stays within a quarter turn of level, read as 0 to 90 or 270 to 360.
        EXPECT_TRUE(out.x <= 90.0001f || out.x >= 269.9999f) << out;
        EXPECT_EQ(Quat::Euler(out), q) << c.in << " gave " << out;
        // == forgives about a tenth of a degree, so the angle is measured as well to hold the
        // round trip to a thousandth.
        EXPECT_LT(Quat::Angle(Quat::Euler(out), q), 1e-3f) << c.in << " gave " << out;
        if (c.anglesUnique) {
            // The difference is taken round the circle: an input of -30 comes back as 330, which
            // is no difference at all.
            EXPECT_NEAR(Mathf::DeltaAngle(out.x, c.in.x), 0, 2e-3f) << c.in << " gave " << out;
            EXPECT_NEAR(Mathf::DeltaAngle(out.y, c.in.y), 0, 2e-3f) << c.in << " gave " << out;
            EXPECT_NEAR(Mathf::DeltaAngle(out.z, c.in.z), 0, 2e-3f) << c.in << " gave " << out;
        }
    }
    // Straight up or down the roll folds into the yaw.
    const Vec3 locked = Quat::Euler(90, 30, 40).EulerAngles();
    // At this pitch only yaw minus roll matters: 30 - 40 = -10, so yaw 350 with no roll is the
    // same rotation.
    EXPECT_NEAR(locked.x, 90, 1e-3f);
    EXPECT_NEAR(locked.z, 0, 1e-3f);
}

TEST(MathQuat, LookRotationPointsForwardAndKeepsUpInPlane) {
    EXPECT_EQ(Quat::LookRotation(Vec3::Forward()), Quat::Identity());
    EXPECT_EQ(Quat::LookRotation(Vec3::Right()), Quat::AngleAxis(90, Vec3::Up()));
    EXPECT_EQ(Quat::LookRotation(Vec3::Back()), Quat::AngleAxis(180, Vec3::Up()));
    EXPECT_EQ(Quat::LookRotation(Vec3(-1, 0, 1)), Quat::AngleAxis(-45, Vec3::Up()));
    EXPECT_EQ(Quat::LookRotation(Vec3(0, -1, 1)), Quat::Euler(45, 0, 0));
    // A positive roll takes up to left, so bringing up over to the right needs -90.
    EXPECT_EQ(Quat::LookRotation(Vec3::Forward(), Vec3::Right()), Quat::AngleAxis(-90, Vec3::Forward()));

    struct Case { Vec3 forward, up; };
    const Case cases[] = {
        {{1, 2, 3}, Vec3::Up()}, {{-4, 0.5f, -1}, Vec3::Up()}, {{0, 0.2f, -3}, Vec3(1, 1, 0)},
        {{0.3f, -0.9f, 0.1f}, Vec3::Forward() * 3}, {{5, 0, 0}, Vec3(0, 0.001f, 1)},
    };
    for (const Case& c : cases) {
        const Quat q = Quat::LookRotation(c.forward, c.up);
        const Vec3 f = c.forward.Normalized();
        const Vec3 u = q * Vec3::Up();
        EXPECT_EQ(q * Vec3::Forward(), f) << c.forward;
        // The cross product is normal to the plane of the forward and the wanted up, so a zero dot
        // keeps the resulting up in that plane. The next two checks choose its side and hold it at
        // a right angle to the forward.
        EXPECT_NEAR(Vec3::Dot(u, Vec3::Cross(f, c.up.Normalized())), 0, 1e-5f) << c.forward;
        EXPECT_GT(Vec3::Dot(u, c.up), 0) << c.forward;
        EXPECT_NEAR(Vec3::Dot(u, f), 0, 1e-5f) << c.forward;
    }
}

TEST(MathQuat, LookRotationDegenerateInputsStayFinite) {
    EXPECT_TRUE(BitEqual(Quat::LookRotation(Vec3::Zero()), Quat::Identity()));
    // These lie along the default up or a hair off it, so the cross product that would give the
    // sideways axis vanishes or nearly does. The roll is then arbitrary, and only the forward
    // direction is checked.
    for (Vec3 f : {Vec3::Up(), Vec3(0, -5, 0), Vec3(0, 1, 1e-7f)}) {
        const Quat q = Quat::LookRotation(f);
        EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w)) << f;
        EXPECT_EQ(q * Vec3::Forward(), f.Normalized()) << f;
    }
    EXPECT_EQ(Quat::LookRotation(Vec3::Right(), Vec3::Zero()) * Vec3::Forward(), Vec3::Right());
}

TEST(MathQuat, AngleBetweenRotations) {
    const Quat q = Quat::Euler(10, 50, -20);
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::AngleAxis(90, Vec3::Up())), 90, 1e-4f);
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::AngleAxis(180, Vec3::Right())), 180, 1e-4f);
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::AngleAxis(270, Vec3::Right())), 90, 1e-3f);
    // The cosine of so small a half angle differs from 1 by about 4e-9, less than a float step, so
    // an arccosine of a float dot product would read 0 here.
    EXPECT_NEAR(Quat::Angle(q, q * Quat::AngleAxis(0.01f, Vec3(1, 2, 3))), 0.01f, 1e-4f);
    EXPECT_NEAR(Quat::Angle(q, Quat(-q.x, -q.y, -q.z, -q.w)), 0, 1e-4f);
    EXPECT_NEAR(Quat::Angle(q, q * Quat::AngleAxis(33, Vec3(1, 2, 3))), 33, 1e-3f);
}

TEST(MathQuat, EqualityIsSameRotationWithinTolerance) {
    const Quat q = Quat::Euler(20, 30, 40);
    EXPECT_EQ(q, Quat(-q.x, -q.y, -q.z, -q.w));
    EXPECT_EQ(q, Quat(q.x * 3, q.y * 3, q.z * 3, q.w * 3));
    // These two lines bracket the tolerance: a tenth of a degree still counts as equal, half a
    // degree doesn't.
    EXPECT_EQ(q, q * Quat::AngleAxis(0.1f, Vec3::Up()));
    EXPECT_NE(q, q * Quat::AngleAxis(0.5f, Vec3::Up()));
    EXPECT_NE(Quat::Identity(), Quat::AngleAxis(180, Vec3::Up()));
}

TEST(MathQuat, RotateTowardsStepsExactlyAndLandsOnTarget) {
    const Quat from = Quat::Euler(10, 20, 0);
    const Quat to = Quat::Euler(-30, 110, 25);
    const float total = Quat::Angle(from, to);
    // Keeps the 25 degree step below well short of the target; if it landed there, the checks on a
    // partial step would mean nothing.
    ASSERT_GT(total, 60);

    const Quat step = Quat::RotateTowards(from, to, 25);
    EXPECT_NEAR(Quat::Angle(from, step), 25, 1e-3f);
    EXPECT_NEAR(Quat::Angle(step, to), total - 25, 1e-3f);  // on the arc, not off to one side

    // Within the step (or exactly at it) the result is `to` itself, bit for bit.
    EXPECT_TRUE(BitEqual(Quat::RotateTowards(from, to, total + 1), to));
    EXPECT_TRUE(BitEqual(Quat::RotateTowards(from, to, 1000), to));
    EXPECT_TRUE(BitEqual(Quat::RotateTowards(to, to, 0), to));

    // Walking in steps arrives exactly and never overshoots.
    Quat walk = from;
    int steps = 0;
    // The cap ends the loop if the walk never lands exactly on the target.
    while (!BitEqual(walk, to) && steps < 100) {
        const float before = Quat::Angle(walk, to);
        walk = Quat::RotateTowards(walk, to, 7);
        EXPECT_LE(Quat::Angle(walk, to), before);
        ++steps;
    }
    // The small slack absorbs rounding when the total is almost a whole number of steps: 70.001 /
    // 7 is 10.00014, which must count as 10 steps and not 11.
    EXPECT_EQ(steps, static_cast<int>(std::ceil(total / 7 - 1e-3f)));

    EXPECT_TRUE(BitEqual(Quat::RotateTowards(from, to, 0), from));
    // A negative step stays put; it doesn't turn away from the target.
    EXPECT_TRUE(BitEqual(Quat::RotateTowards(from, to, -15), from));
}

TEST(MathQuat, RotateTowardsTakesTheShortWayRound) {
    const Quat step = Quat::RotateTowards(Quat::AngleAxis(10, Vec3::Up()), Quat::AngleAxis(350, Vec3::Up()), 5);
    EXPECT_EQ(step, Quat::AngleAxis(5, Vec3::Up()));
    const Quat negated = Quat::AngleAxis(120, Vec3::Up());
    // The same rotation as a yaw of 120, but following the raw components from the identity would
    // go the other way round, through 240 degrees.
    const Quat flipped{-negated.x, -negated.y, -negated.z, -negated.w};
    EXPECT_EQ(Quat::RotateTowards(Quat::Identity(), flipped, 30), Quat::AngleAxis(30, Vec3::Up()));
}

TEST(MathQuat, SlerpHitsEndpointsAndMovesAtConstantSpeed) {
    const Quat a = Quat::Euler(0, 10, 0);
    const Quat b = Quat::Euler(40, 130, -20);
    EXPECT_EQ(Quat::Slerp(a, b, 0), a);
    EXPECT_EQ(Quat::Slerp(a, b, 1), b);
    // A t outside 0 to 1 is clamped to the nearer end, never carried on past it.
    EXPECT_EQ(Quat::Slerp(a, b, -2), a);
    EXPECT_EQ(Quat::Slerp(a, b, 3), b);
    EXPECT_EQ(Quat::Lerp(a, b, 0), a);
    EXPECT_EQ(Quat::Lerp(a, b, 7), b);
    EXPECT_NEAR(Quat::Slerp(a, b, 0.5f).Normalized().w, Quat::Slerp(a, b, 0.5f).w, 1e-6f);

    const Quat start = Quat::Identity();
    const Quat end = Quat::AngleAxis(120, Vec3::Up());
    for (float t : {0.1f, 0.25f, 0.5f, 0.8f}) {
        // Constant speed means the angle grows in proportion to t: a quarter of 120 degrees is 30.
        EXPECT_EQ(Quat::Slerp(start, end, t), Quat::AngleAxis(120 * t, Vec3::Up())) << t;
    }
    // The normalised lerp bunches up toward the middle; it agrees with slerp only there.
    EXPECT_EQ(Quat::Lerp(start, end, 0.5f), Quat::AngleAxis(60, Vec3::Up()));
    // At a quarter of the way the normalised lerp has turned only about 27.8 degrees, some 2
    // behind the slerp's 30.
    EXPECT_GT(Quat::Angle(Quat::Lerp(start, end, 0.25f), Quat::AngleAxis(30, Vec3::Up())), 1);
}

TEST(MathQuat, SlerpAndLerpTakeTheShortWayRound) {
    const Quat a = Quat::AngleAxis(170, Vec3::Up());
    const Quat b = Quat::AngleAxis(-170, Vec3::Up());  // 20 degrees away through 180
    // Averaging the two yaws as plain numbers would give 0, facing the opposite way.
    EXPECT_EQ(Quat::Slerp(a, b, 0.5f), Quat::AngleAxis(180, Vec3::Up()));
    EXPECT_EQ(Quat::Lerp(a, b, 0.5f), Quat::AngleAxis(180, Vec3::Up()));
    EXPECT_NEAR(Quat::Angle(a, Quat::Slerp(a, b, 0.25f)), 5, 1e-3f);
}

TEST(MathQuat, FromToRotationTurnsOneDirectionOntoAnother) {
    EXPECT_EQ(Quat::FromToRotation(Vec3::Forward(), Vec3::Right()), Quat::AngleAxis(90, Vec3::Up()));
    EXPECT_TRUE(BitEqual(Quat::FromToRotation(Vec3::Zero(), Vec3::Right()), Quat::Identity()));
    struct Case { Vec3 from, to; };
    // Opposite directions have no cross product to serve as an axis, and any axis at right angles
    // will do, so the rows check where the vector lands and how far it turned, not which axis was
    // used.
    const Case cases[] = {
        {{1, 2, 3}, {-2, 0.5f, 1}}, {Vec3::Forward(), Vec3::Back()}, {Vec3::Up(), Vec3::Down() * 3},
        {Vec3::Right(), Vec3::Left()}, {{1, 1, 1}, {-1, -1, -1.00001f}}, {{0, 0, 2}, {0, 0, 5}},
    };
    for (const Case& c : cases) {
        const Quat q = Quat::FromToRotation(c.from, c.to);
        EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.w)) << c.from << " " << c.to;
        EXPECT_EQ(q * c.from.Normalized(), c.to.Normalized()) << c.from << " " << c.to;
        // The turn must be no larger than the angle between the directions, which rules out an
        // extra twist about the target that the check above can't see.
        EXPECT_NEAR(Quat::Angle(Quat::Identity(), q), Vec3::Angle(c.from, c.to), 1e-3f);
    }
}

}  // namespace
}  // namespace kv
