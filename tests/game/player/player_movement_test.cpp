// Ship movement: speed from the curves at the ramp value, the one-unit cap, the forward probe stopping
// the ship, the heading turning toward the joystick, and the model's lean and pitch.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/sphere_collider.h"
#include "tests/game/player/player_test_support.h"

namespace player_test {
namespace {

using kv::Quat;
using kv::Vec3;

constexpr double kStep = 0.02;  // one frame is one physics step

// Both curves start as a constant 1, so the ramp has no effect on speed unless a test sets a curve
// of its own.
class PlayerMovementTest : public ::testing::Test {
protected:
    PlayerMovementTest() {
        b.AddShip();
        b.collision->layerMask = kv::LayerBits::Of(kv::Layers::NameToLayer("Obstacle"));
        b.movement->speedingCurve = kv::Curve::Constant(1);
        b.movement->breakingCurve = kv::Curve::Constant(1);
    }

    /// One frame whose physics step sees this steering and throttle (the handler's own update follows).
    void Drive(kv::Vec2 stick, float ramp = 1, bool speeding = true) {
        // Set directly instead of through input events. The handler's update at the end of the
        // frame writes the real input over them, so a test that holds a course has to call this
        // for each step.
        b.handler->SetHorizontal(stick.x);
        b.handler->SetVertical(stick.y);
        b.handler->SetDirection(stick);
        b.handler->SetCurveEvaluator(ramp);
        b.handler->SetSpeeding(speeding);
        b.w.Step();
    }

    // The box is 0.5 wide, so its near face lies 0.25 before the given point.
    kv::SceneObject& Obstacle(Vec3 at) {
        kv::SceneObject& o = b.w.Create("Rock");
        o.SetLayer(kv::Layers::NameToLayer("Obstacle"));
        o.Place().SetPosition(at);
        o.AddComponent<kv::BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
        return o;
    }

    kv::Placement& Ship() { return b.ship->Place(); }

    Bench b{kStep};
};

/// Bit for bit: Quat's own == would let a small unwanted turn pass.
void ExpectIdentical(Quat actual, Quat expected, const char* what) {
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, expected.z) << what;
    EXPECT_EQ(actual.w, expected.w) << what;
}

void ExpectSameRotation(Quat actual, Quat expected, const char* what) {
    EXPECT_LT(Quat::Angle(actual, expected), 1e-3f) << what << ": " << actual << " vs " << expected;
}

TEST_F(PlayerMovementTest, MovesAlongItsForwardByTheCurveButNeverMoreThanOneUnitAStep) {
    struct Case {
        const char* what;
        float speed, curveValue, moveAmount, moved;
    };
    // The move amount is speed x 0.02 x curve value, and it is reported without the cap: at speed
    // 60 it reads 1.2 while the ship moves 1.
    const Case cases[] = {
        {"cruising", 5, 1, 0.1f, 0.1f},
        {"half the curve", 5, 0.5f, 0.05f, 0.05f},
        {"exactly one unit", 50, 1, 1, 1},
        {"a little over", 60, 1, 1.2f, 1},
        {"far over", 1000, 1, 20, 1},
        {"a negative curve backs up", 5, -1, -0.1f, -0.1f},
        {"standing", 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // The ship carries over from case to case, so its place and heading are set again.
        Ship().SetPosition({3, 0, 4});
        Ship().SetEulerAngles({0, 90, 0});  // forward is +x
        b.movement->SetSpeed(c.speed);
        b.movement->speedingCurve = kv::Curve::Constant(c.curveValue);
        Drive({0, 0});
        EXPECT_NEAR(b.movement->MoveAmount(), c.moveAmount, 1e-6f) << c.what;
        EXPECT_NEAR(Ship().Position().x, 3 + c.moved, 1e-5f) << c.what;
        EXPECT_NEAR(Ship().Position().z, 4, 1e-5f) << c.what;
    }
}

TEST_F(PlayerMovementTest, TakesTheCurveOfTheRampsPhaseAtTheRampValue) {
    b.movement->SetSpeed(10);
    b.movement->speedingCurve = kv::Curve::Linear(0, 0, 1, 2);
    b.movement->breakingCurve = kv::Curve::Linear(0, 0, 1, 1);
    struct Case {
        float ramp;
        bool speeding;
        float moveAmount;  // 10 x 0.02 x curve(ramp)
    };
    // The speeding curve is twice as steep as the braking one, so taking the wrong one shows up:
    // at ramp 0.5 they give 1 and 0.5, hence 0.2 and 0.1.
    const Case cases[] = {{0.5f, true, 0.2f}, {0.5f, false, 0.1f}, {0.25f, true, 0.1f}, {1, false, 0.2f}, {0, true, 0}};
    for (const Case& c : cases) {
        Drive({0, 0}, c.ramp, c.speeding);
        EXPECT_NEAR(b.movement->MoveAmount(), c.moveAmount, 1e-6f) << c.ramp << (c.speeding ? " speeding" : " braking");
    }
}

TEST_F(PlayerMovementTest, ABlockedShipStandsRestartsItsRampAndKeepsItsMoveAmountButStillTurns) {
    b.movement->SetSpeed(5);
    b.movement->maxTurningAngle = 90;
    Drive({0, 0});
    ASSERT_FLOAT_EQ(b.movement->MoveAmount(), 0.1f);
    kv::SceneObject& rock = Obstacle({0, 0, 1.2f});
    b.input.FeedPointerDown({270, 100});  // the screen held all along
    // The ship still moves in this frame, to z = 0.2, because the physics step comes before the
    // probe's update. The rock's face at 0.95 is then 0.75 ahead.
    Drive({0, 0});                         // the probe sees the rock only in this frame's update
    ASSERT_TRUE(b.collision->Collision());
    const Vec3 stopped = Ship().Position();

    // A ramp of 0.5 is set before each step, so the small value read below shows that a blocked
    // step zeroes it and does not merely leave it alone.
    for (int i = 0; i < 5; ++i) Drive({1, 0}, 0.5f);
    EXPECT_EQ(Ship().Position(), stopped);
    EXPECT_FLOAT_EQ(b.movement->MoveAmount(), 0.1f);
    // Zeroed by each step, then one frame of climbing.
    EXPECT_FLOAT_EQ(b.handler->CurveEvaluator(), static_cast<float>(kStep));
    // 90 degrees a second over 0.02 s is 1.8 degrees a step. After five steps the rock is still
    // ahead, so the ship turns without moving.
    EXPECT_NEAR(Ship().EulerAngles().y, 5 * 1.8f, 1e-3f);

    kv::DestroyNow(rock);
    b.handler->SetCurveEvaluator(1);
    // Two steps are needed: the first still goes by the probe's old answer and clears it in its
    // update, the second moves the ship.
    b.w.Step(2);
    EXPECT_FALSE(b.collision->Collision());
    EXPECT_NE(Ship().Position(), stopped);
}

TEST_F(PlayerMovementTest, TurnsTowardTheStickAtTheTurningRateAndLandsOnTheHeading) {
    b.movement->maxTurningAngle = 90;  // 1.8 degrees a step
    Drive({1, 0}, 0);
    EXPECT_NEAR(Ship().EulerAngles().y, 1.8f, 1e-3f);
    // With the step above this makes 49 turns of 1.8 degrees, or 88.2, which leaves one full turn
    // to reach 90.
    for (int i = 0; i < 48; ++i) Drive({1, 0}, 0);
    EXPECT_NEAR(Ship().EulerAngles().y, 88.2f, 1e-3f);
    Drive({1, 0}, 0);
    Drive({1, 0}, 0);  // rounding may leave the last sliver for one more step; never a partial turn after
    ExpectIdentical(Ship().Rotation(), Quat::LookRotation({1, 0, 0}).Normalized(), "on the heading");

    // Down and left: the shortest way round, through the south.
    for (int i = 0; i < 10; ++i) Drive({-1, -1}, 0);
    // The stick points to a heading of 225 degrees, 135 on from 90 by the south and 225 by the
    // north. Ten steps of 1.8 add 18.
    EXPECT_NEAR(Ship().EulerAngles().y, 90 + 18, 1e-2f);
}

TEST_F(PlayerMovementTest, AHeadingThatReadsAsEqualIsTakenOverExactly) {
    b.movement->maxTurningAngle = 0;  // no turning at all, except onto an equal heading
    struct Case {
        const char* what;
        float yawOff;
        bool takenOver;
    };
    const Case cases[] = {{"a twentieth of a degree off", 0.05f, true}, {"half a degree off", 0.5f, false}};
    for (const Case& c : cases) {
        // With a turning rate of 0 the heading can change only by being replaced outright, which
        // happens when the two rotations compare as equal. Otherwise the ship must keep its
        // rotation to the last bit.
        Ship().SetEulerAngles({0, c.yawOff, 0});
        const Quat before = Ship().Rotation();
        Drive({0, 1}, 0);
        ExpectIdentical(Ship().Rotation(), c.takenOver ? Quat::Identity() : before, c.what);
    }
}

TEST_F(PlayerMovementTest, TheModelLeansWithTheSideOfTheStickAndRaisesItsBowWithItsHeight) {
    b.movement->maxHorizontalSlope = 10;
    b.movement->maxVerticalSlope = 20;
    struct Case {
        const char* what;
        kv::Vec2 stick;
        float lean, pitch;
    };
    // The lean is the stick's x times 10. The pitch maps y from -1..1 onto 0..-20, so a centred
    // stick already raises the bow by 10, and y = -0.5 gives a quarter of the range, -5. Both are
    // limited at the ends of the stick's range.
    const Case cases[] = {
        {"right", {1, 0}, 10, -10},
        {"left", {-1, 0}, -10, -10},
        {"up", {0, 1}, 0, -20},
        {"down", {0, -1}, 0, 0},
        {"half right, half down", {0.5f, -0.5f}, 5, -5},
        {"beyond the stick's range", {2, 2}, 10, -20},
    };
    const float dt = static_cast<float>(kStep);
    for (const Case& c : cases) {
        b.model->Place().SetLocalRotation(Quat::Identity());
        Drive(c.stick, 0);
        // Two blends in a row, each covering a fraction dt of the way: first toward the lean, then
        // from that result toward the pitch. Their order matters to the result.
        const Quat leaned = Quat::Lerp(Quat::Identity(), Quat::Euler(0, 0, c.lean), dt);
        ExpectSameRotation(b.model->Place().LocalRotation(), Quat::Lerp(leaned, Quat::Euler(c.pitch, 0, 0), dt),
                           c.what);
    }

    // Held long enough, steering right tips the model's top toward its -x side and lifts the bow.
    b.model->Place().SetLocalRotation(Quat::Identity());
    // Each blend also pulls back what the other one added, so the model settles at about half of
    // both angles. Half of 10 degrees tilts an axis by about 0.087, well above the 0.05 asked for
    // below.
    for (int i = 0; i < 300; ++i) Drive({1, 0}, 0);
    const kv::Placement& m = b.model->Place();
    EXPECT_LT((m.LocalRotation() * Vec3::Up()).x, -0.05f);
    EXPECT_GT((m.LocalRotation() * Vec3::Forward()).y, 0.05f);
}

TEST_F(PlayerMovementTest, AReleasedStickKeepsHeadingAndLeanWhileTheShipCoastsOnTheBrakingCurve) {
    b.movement->SetSpeed(5);
    b.movement->maxTurningAngle = 90;
    b.movement->maxHorizontalSlope = 10;
    b.movement->breakingCurve = kv::Curve::Linear(0, 0, 1, 1);
    // Twenty steps turn the ship 36 degrees, well short of 90, so a turn that went on after the
    // release would show.
    for (int i = 0; i < 20; ++i) Drive({1, 0});
    const Quat heading = Ship().Rotation();
    const Quat lean = b.model->Place().LocalRotation();

    const Vec3 from = Ship().Position();
    Drive({0, 0}, 0.5f, false);
    ExpectIdentical(Ship().Rotation(), heading, "heading");
    // A stick at zero has to skip the tilt altogether. Treated as a position, y = 0 would mean
    // half the pitch, and the model would go on moving.
    ExpectIdentical(b.model->Place().LocalRotation(), lean, "lean");
    EXPECT_FLOAT_EQ(b.movement->MoveAmount(), 0.05f);
    EXPECT_NEAR(Vec3::Distance(Ship().Position(), from), 0.05f, 1e-5f);
}

TEST_F(PlayerMovementTest, SteeredByTheJoystickTheShipTurnsAndSpeedsUpWhileTheScreenIsHeld) {
    b.movement->SetSpeed(5);
    b.movement->maxTurningAngle = 90;
    b.movement->speedingCurve = kv::Curve::Linear(0, 0, 1, 1);
    b.input.FeedPointerDown({270, 480});
    b.w.Step();
    b.input.FeedPointerMove({370, 480});  // full right
    // 60 steps are 1.2 s. The ramp needs 50 of them to reach 1 and the quarter turn needs 50 as
    // well.
    b.w.Step(60);
    EXPECT_TRUE(b.handler->Speeding());
    EXPECT_FLOAT_EQ(b.handler->CurveEvaluator(), 1);
    EXPECT_EQ(Ship().Rotation(), Quat::LookRotation({1, 0, 0}));
    EXPECT_GT(Ship().Position().x, 1);
    EXPECT_NEAR(b.movement->MoveAmount(), 0.1f, 1e-6f);
}

TEST_F(PlayerMovementTest, AgainstAShoreTheShipSlidesAlongItAndItsBowNeverGoesIn) {
    // A straight shore along x at z = 10 (its face at z = 9.5), met at several angles off head-on.
    struct Case {
        const char* what;
        float yaw;        // the heading held, degrees from +z toward +x
        bool slides;      // along the shore, toward +x
    };
    const Case cases[] = {
        {"head-on stands", 0, false},
        {"ten degrees off still stands", 10, false},
        {"a slant slides", 45, true},
        {"nearly along slides", 80, true},
    };
    for (const Case& c : cases) {
        Bench bench{kStep};
        bench.AddShip();
        bench.collision->layerMask = kv::LayerBits::Of(kv::Layers::NameToLayer("Obstacle"));
        bench.collision->reach = 3;
        bench.collision->halfBeam = 0.9f;
        bench.collision->bowDistance = 2.5f;
        bench.movement->SetSpeed(10);
        // 20 degrees a step, so even the heading of 80 is reached within a few steps, long before
        // the shore.
        bench.movement->maxTurningAngle = 1000;
        bench.movement->speedingCurve = kv::Curve::Constant(1);
        kv::SceneObject& shore = bench.w.Create("Shore");
        shore.SetLayer(kv::Layers::NameToLayer("Obstacle"));
        shore.Place().SetPosition({0, 0, 10});
        shore.AddComponent<kv::BoxCollider>().SetSize({200, 2, 1});
        const float rad = c.yaw * 3.14159265f / 180;
        // The stick's y steers along +z and its x along +x, so yaw 0 is (0, 1).
        const kv::Vec2 stick{std::sin(rad), std::cos(rad)};
        float deepest = 0;
        for (int i = 0; i < 300; ++i) {
            bench.handler->SetHorizontal(stick.x);
            bench.handler->SetVertical(stick.y);
            bench.handler->SetDirection(stick);
            bench.handler->SetCurveEvaluator(1);
            bench.handler->SetSpeeding(true);
            bench.w.Step();
            // The bow and its two corners against the shore's face.
            const kv::Placement& at = bench.ship->Place();
            for (float side : {-0.9f, 0.0f, 0.9f}) {
                const Vec3 bow = at.Position() + at.Forward() * 2.5f + at.Right() * side;
                // Positive once a point has passed the shore's face; starting from 0, the maximum
                // records nothing but entry into the shore.
                deepest = std::max(deepest, bow.z - 9.5f);
            }
        }
        const Vec3 end = bench.ship->Place().Position();
        EXPECT_LT(deepest, 0.02f) << c.what << ": the bow went into the shore";
        // Guards against a ship that stopped early and so kept its bow out. Head-on, the centre
        // comes to rest near z = 7, with the bow 2.5 ahead at the face.
        EXPECT_GT(end.z, 6) << c.what << ": it reached the shore";
        if (c.slides) {
            // 300 steps of 0.2 units, at least the share along the shore once there.
            EXPECT_GT(end.x, 20 * std::sin(rad)) << c.what;
        } else {
            // Standing still leaves the sideways way made on the approach: at ten degrees, about 7
            // x tan 10 = 1.2 units.
            EXPECT_LT(end.x, 2) << c.what;
            EXPECT_EQ(bench.handler->CurveEvaluator(), 0.0f) << c.what << ": standing restarts the ramp";
        }
    }
}

TEST_F(PlayerMovementTest, SteeringIntoAnIslandCarriesTheShipRoundItsShore) {
    kv::SceneObject& island = b.w.Create("Island");
    island.SetLayer(kv::Layers::NameToLayer("Obstacle"));
    island.Place().SetPosition({3.5f, 0, 12});
    // The straight course along x = 0 would enter this sphere at about z = 7.1, so the ship has to
    // give way to get round.
    island.AddComponent<kv::SphereCollider>().SetRadius(6);
    b.collision->reach = 3;
    b.collision->halfBeam = 0.9f;
    b.collision->bowDistance = 2.5f;
    b.movement->SetSpeed(10);
    b.movement->maxTurningAngle = 1000;
    float nearest = 1e9f;
    for (int i = 0; i < 400; ++i) {
        Drive({0, 1});  // at it, well off its centre
        // Measured at the bow, 2.5 ahead of the ship's centre, on all steps, so a brief dip into
        // the island counts as well.
        nearest = std::min(nearest, Vec3::Distance(Ship().Position() + Ship().Forward() * 2.5f, {3.5f, 0, 12}));
    }
    EXPECT_GT(nearest, 6 - 0.02f) << "the bow stays out of the island";
    // The island's edge on this side is at x = 3.5 - 6 = -2.5, so the ship's centre has cleared
    // it.
    EXPECT_LT(Ship().Position().x, -3) << "the ship slid off to the side it leant to";
}

}  // namespace
}  // namespace player_test
