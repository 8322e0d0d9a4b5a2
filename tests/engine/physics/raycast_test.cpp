// Ray casts: the entry point and normal on each shape, the nearest hit, the reach, masks, and rays that
// start inside a collider.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/physics/layers.h"
#include "tests/engine/physics/physics_fixture.h"

namespace kv::test {
namespace {

// Unit length, so a distance along it from the origin reads directly as an x coordinate.
const Vec3 kX{1, 0, 0};

TEST(PhysicsRaycast, HitsEachShapeWhereTheRayEntersIt) {
    struct Case {
        const char* what;
        std::function<void(TestWorld&)> build;
        Vec3 origin, direction;
        float distance;
        // Unit length, in world space, and pointing out of the shape back towards the ray's side.
        Vec3 normal;
    };
    // Each helper returns a closure that outlives the call, so its parameters must be captured by
    // value; capturing by reference would leave them dangling by the time the case is built.
    auto box = [](Vec3 at, Vec3 size, Vec3 euler = {}) {
        return [=](TestWorld& w) { AddCollider<BoxCollider>(w, "S", at, euler).SetSize(size); };
    };
    auto ball = [](Vec3 at, float radius, Vec3 scale = {1, 1, 1}) {
        return [=](TestWorld& w) { AddCollider<SphereCollider>(w, "S", at, {}, scale).SetRadius(radius); };
    };
    auto capsule = [](Vec3 at, Vec3 euler = {}, float height = 2) {
        return [=](TestWorld& w) { AddCollider<CapsuleCollider>(w, "S", at, euler).SetHeight(height); };
    };
    // Expected values follow from the geometry. Ball off centre: the ray passes 0.6 above the
    // centre of a radius 1 ball, so the entry lies sqrt(1 - 0.36) = 0.8 before x = 5, at 4.2.
    // Capsule end: with height 4 and radius 0.5 the cap's centre is at y = 1.5; at x = 0.3 the cap
    // is sqrt(0.25 - 0.09) = 0.4 higher, at 1.9, which is 3.1 below the start, and the normal is
    // (0.3, 0.4) / 0.5.
    const Case cases[] = {
        {"box face", box({5, 0, 0}, {2, 2, 2}), {}, kX, 4, {-1, 0, 0}},
        {"box turned on its side", box({5, 0, 0}, {1, 3, 1}, {0, 0, 90}), {}, kX, 3.5f, {-1, 0, 0}},
        {"box grazed inside its top face", box({5, 0.99f, 0}, {2, 2, 2}), {}, kX, 4, {-1, 0, 0}},
        {"box from above", box({0, -3, 0}, {2, 2, 2}), {0.5f, 0, 0.5f}, {0, -1, 0}, 2, {0, 1, 0}},
        {"ball head on", ball({10, 0, 0}, 0.5f), {}, kX, 9.5f, {-1, 0, 0}},
        {"ball off centre", ball({5, 0, 0}, 1), {0, 0.6f, 0}, kX, 4.2f, {-0.8f, 0.6f, 0}},
        {"ball grown by its object's scale", ball({10, 0, 0}, 0.5f, {2, 2, 2}), {}, kX, 9, {-1, 0, 0}},
        {"upright capsule side", capsule({6, 0, 0}), {}, kX, 5.5f, {-1, 0, 0}},
        {"capsule laid along the ray", capsule({6, 0, 0}, {0, 0, 90}), {}, kX, 5, {-1, 0, 0}},
        {"capsule end from above", capsule({0, 0, 0}, {}, 4), {0.3f, 5, 0}, {0, -1, 0}, 3.1f, {0.6f, 0.8f, 0}},
    };
    // A new world for each case keeps the previous shape out of the ray's way.
    for (const Case& c : cases) {
        TestWorld w;
        c.build(w);
        RaycastHit hit;
        // The checks below read the hit, so a miss must end the test here.
        ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, 100, LayerBits::All(), hit)) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
        EXPECT_LT(Vec3::Distance(hit.normal, c.normal), 1e-4f) << c.what << " normal " << hit.normal;
        // Origin plus direction times distance gives the entry point because every direction in
        // the table has unit length.
        EXPECT_LT(Vec3::Distance(hit.point, c.origin + c.direction * c.distance), 1e-4f) << c.what;
        EXPECT_EQ(hit.collider->Owner().Name(), "S") << c.what;
    }
}

TEST(PhysicsRaycast, MissesShapesBesideOrBehindTheRay) {
    // The box reaches 1 from its centre on each axis, so a centre 1.01 above the ray leaves a gap
    // of 0.01.
    const std::pair<const char*, Vec3> placements[] = {
        {"beside, parallel to a face", {5, 1.01f, 0}},
        {"behind the origin", {-5, 0, 0}},
        {"past the corner", {5, 1.2f, 1.2f}},
    };
    for (const auto& [what, at] : placements) {
        TestWorld w;
        AddCollider<BoxCollider>(w, "S", at).SetSize({2, 2, 2});
        EXPECT_FALSE(Physics::Raycast({}, kX, 100)) << what;
    }
}

TEST(PhysicsRaycast, TheNearestHitWinsWhateverTheCreationOrder) {
    TestWorld w;
    // The nearest is created neither first nor last, so picking by creation order fails. Along +x
    // the surfaces are met at 2.5, 5.5 and 8.5.
    AddCollider<SphereCollider>(w, "Far", {9, 0, 0});
    AddCollider<BoxCollider>(w, "Near", {3, 0, 0});
    AddCollider<CapsuleCollider>(w, "Middle", {6, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({}, kX, 100, LayerBits::All(), hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "Near");
    EXPECT_FLOAT_EQ(hit.distance, 2.5f);
    ASSERT_TRUE(Physics::Raycast({12, 0, 0}, -kX, 100, LayerBits::All(), hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "Far");
}

TEST(PhysicsRaycast, EqualDistancesGoToTheOlderCollider) {
    TestWorld w;
    // Both boxes fill the same space, so both are hit at 2.5 and the tie rule alone decides.
    auto& older = AddCollider<BoxCollider>(w, "Older", {3, 0, 0});
    AddCollider<BoxCollider>(w, "Newer", {3, 0, 0});
    older.SetEnabled(false);
    older.SetEnabled(true);  // now the last one into the world
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({}, kX, 100, LayerBits::All(), hit));
    EXPECT_EQ(hit.collider, &older);
}

TEST(PhysicsRaycast, ReachesExactlyMaxDistance) {
    TestWorld w;
    AddCollider<BoxCollider>(w, "Wall", {4.5f, 0, 0});  // face at 4
    // The two reaches bracket the face by 0.01 on either side, which leaves room for rounding.
    EXPECT_FALSE(Physics::Raycast({}, kX, 3.99f));
    EXPECT_TRUE(Physics::Raycast({}, kX, 4.01f));
    EXPECT_FALSE(Physics::Raycast({}, kX, 0));
    EXPECT_FALSE(Physics::Raycast({}, kX, -1));
    EXPECT_TRUE(Physics::Raycast({}, kX, INFINITY));
    // The direction's length does not stretch the reach; a zero direction points nowhere.
    EXPECT_FALSE(Physics::Raycast({}, kX * 10, 3.99f));
    RaycastHit hit;
    // The distance comes back in world units, 4, and not as 0.4 lengths of the direction passed
    // in.
    ASSERT_TRUE(Physics::Raycast({}, kX * 10, 5, LayerBits::All(), hit));
    EXPECT_FLOAT_EQ(hit.distance, 4);
    EXPECT_FALSE(Physics::Raycast({}, Vec3::Zero(), 100));
}

TEST(PhysicsRaycast, LayerMaskAndTriggerFlagSkipNearerColliders) {
    TestWorld w;
    AddCollider<SphereCollider>(w, "Player", {2, 0, 0}).Owner().SetLayer(Layers::NameToLayer("Player"));
    AddCollider<SphereCollider>(w, "Pickup", {4, 0, 0}).SetTrigger(true);
    AddCollider<BoxCollider>(w, "Rock", {6, 0, 0}).Owner().SetLayer(Layers::NameToLayer("Obstacle"));
    // The hit is read only after a successful cast; a miss gives "none".
    auto first = [](LayerBits mask, QueryTriggers triggers) {
        RaycastHit hit;
        return Physics::Raycast({}, kX, 100, mask, hit, triggers) ? hit.collider->Owner().Name() : "none";
    };
    EXPECT_EQ(first(LayerBits::All(), QueryTriggers::Include), "Player");
    // A filtered collider does not block the ray: with the player at 2 masked out, the pickup at 4
    // is next, and ignoring triggers as well leaves the rock at 6.
    EXPECT_EQ(first(~Layers::Mask({"Player"}), QueryTriggers::Include), "Pickup");
    EXPECT_EQ(first(~Layers::Mask({"Player"}), QueryTriggers::Ignore), "Rock");
    EXPECT_EQ(first(Layers::Mask({"Obstacle"}), QueryTriggers::Include), "Rock");
    EXPECT_EQ(first(Layers::Mask({"Enemy"}), QueryTriggers::Include), "none");
}

TEST(PhysicsRaycast, ARayStartingInsideAColliderPassesOutOfIt) {
    // Each shape encloses the origin and ends at x = 1 along the ray; the capsule is turned so
    // that its length lies along x.
    const std::pair<const char*, std::function<void(TestWorld&)>> ships[] = {
        {"ball", [](TestWorld& w) { AddCollider<SphereCollider>(w, "Ship", {}).SetRadius(1); }},
        {"box", [](TestWorld& w) { AddCollider<BoxCollider>(w, "Ship", {}).SetSize({2, 2, 2}); }},
        {"capsule", [](TestWorld& w) { AddCollider<CapsuleCollider>(w, "Ship", {}, {0, 0, 90}); }},
    };
    for (const auto& [what, build] : ships) {
        TestWorld w;
        build(w);
        AddCollider<BoxCollider>(w, "Rock", {3, 0, 0});
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({}, kX, 100, LayerBits::All(), hit)) << what;
        EXPECT_EQ(hit.collider->Owner().Name(), "Rock") << what;
        // The rock's face is at 2.5, out of reach here, so a hit could only come from the ship's
        // own surface at x = 1, just where this ray ends.
        EXPECT_FALSE(Physics::Raycast({}, kX, 1.0f)) << what << ": the probe of a ship inside its own collider";
    }
}

}  // namespace
}  // namespace kv::test
