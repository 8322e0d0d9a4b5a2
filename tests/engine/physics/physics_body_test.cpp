// Physics bodies: a non-kinematic body moves by its velocity in each physics step; a kinematic one, and
// any body while time stands still, does not.

#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.h"

namespace kv::test {
namespace {

TEST(PhysicsBody, NonKinematicBodyMovesByVelocityTimesTheStepInEachStep) {
    TestWorld w(0.02);
    SceneObject& missile = w.Create("Missile");
    auto& body = missile.AddComponent<PhysicsBody>();
    body.isKinematic = false;
    body.SetVelocity({5, 0, -10});
    SceneObject& ship = w.Create("Ship");
    ship.AddComponent<PhysicsBody>().SetVelocity({5, 0, 0});  // kinematic: the game moves it
    w.Step(10);
    EXPECT_EQ(missile.Place().Position(), (Vec3{1, 0, -2}));
    EXPECT_EQ(ship.Place().Position(), Vec3::Zero());
    EXPECT_EQ(ship.GetComponent<PhysicsBody>()->Velocity(), (Vec3{5, 0, 0}));

    // Under a moved, turned parent the velocity is still in world units (to the placements' precision).
    SceneObject& carrier = w.Create("Carrier");
    carrier.Place().SetPosition({100, 0, 0});
    carrier.Place().SetEulerAngles({0, 90, 0});
    missile.Place().SetParent(&carrier.Place(), true);
    w.Step(10);
    EXPECT_LT(Vec3::Distance(missile.Place().Position(), {2, 0, -4}), 1e-4f);
}

TEST(PhysicsBody, StandsStillWithoutPhysicsSteps) {
    TestWorld w(0.02);
    SceneObject& o = w.Create("Missile");
    auto& body = o.AddComponent<PhysicsBody>();
    body.isKinematic = false;
    body.velocity = {1, 0, 0};
    Time::SetTimeScale(0);
    w.Step(20);
    EXPECT_EQ(o.Place().Position(), Vec3::Zero());
    Time::SetTimeScale(1);
    body.SetEnabled(false);
    w.Step(5);
    EXPECT_EQ(o.Place().Position(), Vec3::Zero());
    body.SetEnabled(true);
    w.Step(5);
    EXPECT_EQ(o.Place().Position(), (Vec3{0.1f, 0, 0}));
}

class EntryLog : public Component {
    KV_COMPONENT(EntryLog)
public:
    std::vector<Vec3> at;  // the missile's place at each entry report
    Placement* missile = nullptr;
    void OnTriggerEnter(Collider&) override { at.push_back(missile->Position()); }
};

TEST(PhysicsBody, MovesBeforeTriggersAreSoughtInTheSameStep) {
    TestWorld w(0.02);
    auto& mine = AddCollider<SphereCollider>(w, "Mine", {});
    mine.SetTrigger(true);
    auto& log = mine.Owner().AddComponent<EntryLog>();
    auto& missileCollider = AddCollider<SphereCollider>(w, "Missile", {-1.1f, 0, 0});
    auto& body = missileCollider.Owner().AddComponent<PhysicsBody>();
    body.isKinematic = false;
    body.velocity = {10, 0, 0};  // 0.2 per step: touching after the first
    log.missile = &missileCollider.Place();
    w.Step(5);
    ASSERT_EQ(log.at.size(), 1u);
    EXPECT_EQ(log.at[0], (Vec3{-0.9f, 0, 0}));
}

}  // namespace
}  // namespace kv::test
