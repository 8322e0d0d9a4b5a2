// The three skill kinds: the dash's curve-shaped push and its obstacle probe, the mine that only an enemy
// sets off, and the missile's target choice, flight and hit.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "game/ai/enemy_health.h"
#include "game/skills/dash_behaviour.h"
#include "game/skills/mine.h"
#include "game/skills/mine_behaviour.h"
#include "game/skills/missile_behaviour.h"
#include "game/skills/missile_projectile.h"
#include "tests/game/skills/skill_test_support.h"

namespace skills_test {
namespace {

using combat_test::AddShip;
using combat_test::MakeHealthData;

// Checks the dash, mine and missile skills by spawning a bare ship that owns one of them, calling
// UseSkill or ScanTargets directly and reading the world after a known number of 0.02 s steps.
// Authored fields are set before the ship is spawned, and a step is taken between the spawn and
// the first use so that the ship has started. The tests keep a kv::Ref to objects that are due to
// vanish, as it turns false once its object is destroyed, where a plain pointer would dangle.
void ExpectNear(kv::Vec3 actual, kv::Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// --- the dash ------------------------------------------------------------------------------------------

class Dash : public SkillsBench {
protected:
    Dash() {
        // The push of one step at curve value 1, not the length of the whole dash: four steps
        // carry the ship 4 x 2 = 8 units.
        SetField(dash, "distance", 2.0f);
        SetField(dash, "speed", 12.5f);  // a quarter of the curve per 0.02 s step: four steps
        SetField(dash, "collisionLayer", kv::Layers::Mask({"Obstacle"}));
        // No limit for these tests: they call UseSkill directly, and two calls in the same frame
        // are expected to start two dashes.
        SetField(dash, "repeatRate", 5);
    }
    void AddObstacle(kv::Vec3 at) {
        kv::SceneObject& rock = w.Create("Rock");
        rock.SetLayer(kv::Layers::NameToLayer("Obstacle"));
        rock.Place().SetPosition(at);
        rock.AddComponent<kv::SphereCollider>().SetRadius(0.5f);
    }
    DashBehaviour dash;
};

// Curve time runs at 12.5 x 0.02 = 0.25 per step, and a push is distance x curve value. The first
// push happens inside UseSkill at time 0.25, so the late curve is read at 0.25, 0.5, 0.75 and 1,
// giving 0, 0, 1 and 1 and thus z = 0, 0, 2, 4. Two uses add their pushes, 2 + 2 = 4 per step, and
// stop at 16.
TEST_F(Dash, EachStepPushesTheShipByTheCurvesShareOfTheOffsetUntilTheCurveTimeEnds) {
    const kv::Curve full = kv::Curve::Constant(1);
    // Zero up to half time, then the whole offset per step.
    const kv::Curve lateStart({{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {0.75f, 1, 0, 0}, {1, 1, 0, 0}});
    struct Case {
        const char* name;
        kv::Curve curve;
        bool obstacleAhead;
        int uses;
        std::vector<float> z;  // the ship's z right after the use, then after each frame
    };
    const Case cases[] = {
        {"a constant curve: the whole offset in each of four steps", full, false, 1, {2, 4, 6, 8, 8, 8}},
        {"a curve at 0 over its first half leaves the ship still meanwhile", lateStart, false, 1, {0, 0, 2, 4, 4}},
        {"an obstacle within a unit ahead ends the dash before any push", full, true, 1, {0, 0, 0}},
        {"two uses run side by side, each to its own end", full, false, 2, {4, 8, 12, 16, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetField(dash, "dashCurve", c.curve);
        SkillUser& user = SpawnUser({&dash});
        // A centre at 1.2 and a radius of 0.5 put the near face at 0.7, inside the unit ahead that
        // the dash probes.
        if (c.obstacleAhead) AddObstacle({0, 0, 1.2f});
        w.Step();
        for (int i = 0; i < c.uses; ++i) dash.UseSkill();
        std::vector<float> z{user.Place().Position().z};
        while (z.size() < c.z.size()) {
            w.Step();
            z.push_back(user.Place().Position().z);
        }
        for (size_t i = 0; i < z.size(); ++i) EXPECT_NEAR(z[i], c.z[i], 1e-4f) << "sample " << i;
        EXPECT_NEAR(user.Place().Position().x, 0, 1e-6f);
        // The cases share one world, so ship and rock are removed at once; a rock left behind
        // would end the dash of the next case.
        kv::DestroyNow(user.Owner());
        for (auto* o : kv::Runtime::Current().FindAll<kv::SphereCollider>()) kv::DestroyNow(o->Owner());
    }
}

// UseSkill moves the ship to z = 2 and fixes the offset along +z, so the step after the turn still
// adds to z and gives 4. A rock 1.2 away along +x then stops the dash, which would otherwise have
// reached 8: the probe is made again during the dash, along the current heading.
TEST_F(Dash, ATurnDuringTheDashKeepsTheOffsetButTheProbeLooksAlongTheNewHeading) {
    SetField(dash, "dashCurve", kv::Curve::Constant(1));
    SkillUser& user = SpawnUser({&dash});
    w.Step();
    dash.UseSkill();  // along +z
    user.Place().SetRotation(kv::Quat::Euler(0, 90, 0));  // now facing +x
    w.Step();
    ExpectNear(user.Place().Position(), {0, 0, 4});
    AddObstacle(user.Place().Position() + kv::Vec3{1.2f, 0, 0});
    w.Step(3);
    ExpectNear(user.Place().Position(), {0, 0, 4});
}

TEST_F(Dash, ItsWakeRidesWithTheShipForTheDashThenStaysBehindAndFades) {
    SetField(dash, "dashCurve", kv::Curve::Constant(1));
    SetField(dash, "dashEffect",
             kv::Ref<kv::ParticleSystem>(Template("templates/DashWake.template.json").GetComponent<kv::ParticleSystem>()));
    SkillUser& user = SpawnUser({&dash});
    w.Step();
    dash.UseSkill();
    auto wakes = user.Owner().GetComponentsInChildren<kv::ParticleSystem>();
    ASSERT_EQ(wakes.size(), 1u);
    kv::Ref<kv::ParticleSystem> wake(wakes[0]);
    // Curve time is 0.25 after the use and 0.75 after these two steps, so the dash still has one
    // step to go.
    w.Step(2);
    EXPECT_EQ(wake->Owner().Parent(), &user.Owner()) << "rides with the ship while it dashes";
    w.Step(3);
    ASSERT_TRUE(wake);
    EXPECT_TRUE(wake->Detached()) << "left behind once the dash is over";
    w.Step(100);
    EXPECT_FALSE(wake) << "gone once faded";
}

// --- the mine ------------------------------------------------------------------------------------------

class MineTest : public SkillsBench {
protected:
    MineTest() : mineSkill(Asset<MineBehaviour>("data/skills/Mine.asset.json")) {
        SetField(mineSkill, "placingY", -0.2f);
        // Written into the loaded template, so mines spawned from it later carry it; 17 lets the
        // hit be told by its exact size.
        SetField(*Template("templates/Mine.template.json").GetComponent<Mine>(), "damage", 17);
    }
    // Null for no mine and also for more than one, so a non-null result proves that a use dropped
    // exactly one.
    Mine* OnlyMine() {
        auto mines = kv::Runtime::Current().FindAll<Mine>();
        return mines.size() == 1 ? mines[0] : nullptr;
    }
    MineBehaviour& mineSkill;
};

// The ship's height 0.4 and heading 30 both differ from the mine's expected -0.2 and zero turn, so
// taking either from the ship would fail. The scale is checked at 0, at a middle value after 12
// steps (0.24 s) and at 1 after 26 steps (0.52 s), just past the half second.
TEST_F(MineTest, TheMineIsDroppedAtTheShipOnItsHeightAndGrowsInOverHalfASecond) {
    SkillUser& user = SpawnUser({&mineSkill}, {3, 0.4f, -5}, 30);
    w.Step();
    mineSkill.UseSkill();
    Mine* mine = OnlyMine();
    ASSERT_NE(mine, nullptr);
    ExpectNear(mine->Place().Position(), {3, -0.2f, -5});
    EXPECT_EQ(mine->Owner().Parent(), nullptr);
    EXPECT_LT(kv::Quat::Angle(mine->Place().Rotation(), kv::Quat::Identity()), 0.01f) << "the template's rotation";
    ExpectNear(mine->Place().LocalScale(), kv::Vec3::Zero());
    w.Step(12);
    EXPECT_GT(mine->Place().LocalScale().x, 0.05f);
    EXPECT_LT(mine->Place().LocalScale().x, 1.0f);
    w.Step(14);
    ExpectNear(mine->Place().LocalScale(), kv::Vec3::One());
    (void)user;
}

TEST_F(MineTest, OnlyAnEnemyShipSetsItOffTakingTheDamageOnceWhileTheBlastStaysBehind) {
    SkillUser& user = SpawnUser({&mineSkill}, {0, 0, 0});
    user.Owner().SetLayer(kv::Layers::NameToLayer("Player"));
    user.Owner().AddComponent<kv::SphereCollider>().SetRadius(1.0f);  // the ship sits on its own mine
    w.Step();
    mineSkill.UseSkill();
    kv::Ref<Mine> mine(OnlyMine());
    ASSERT_TRUE(mine);
    kv::SceneObject& ball = w.Create("CannonBall");
    ball.AddComponent<kv::SphereCollider>().SetRadius(0.3f);
    // 30 steps are 0.6 s, longer than the half second of growth, so the mine reaches full size
    // while the ship and the ball lie on it.
    w.Step(30);
    ASSERT_TRUE(mine) << "the player's ship and other colliders leave it armed";

    kv::SceneObject& enemy = SpawnAt("templates/EnemyShip.template.json", {40, 0, 0});
    w.Step();
    auto* health = enemy.GetComponent<EnemyHealth>();
    const int before = health->CurrentHealth();
    kv::Ref<kv::SceneObject> blast;
    // The argument true takes in inactive children, such as the waiting explosion. The Ref must be
    // taken now, while the blast can still be found under the mine.
    for (auto* ps : mine->Owner().GetComponentsInChildren<kv::ParticleSystem>(true)) {
        if (!ps->Owner().ActiveSelf()) blast = &ps->Owner();
    }
    ASSERT_TRUE(blast) << "the explosion waits inactive";
    // A second enemy touches it in the same step: the mine is spent on one.
    kv::SceneObject& second = SpawnAt("templates/EnemyShip.template.json", {40, 0, 3});
    w.Step();
    const int secondBefore = second.GetComponent<EnemyHealth>()->CurrentHealth();
    enemy.Place().SetPosition({0, 0, 0.5f});
    second.Place().SetPosition({0.5f, 0, 0});
    w.Step();
    // Which of the two enemies is hit is left open; the test asks only that exactly one lost
    // health and that the loss was 17.
    const int hits = (health->CurrentHealth() < before ? 1 : 0) +
                     (second.GetComponent<EnemyHealth>()->CurrentHealth() < secondBefore ? 1 : 0);
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(health->CurrentHealth() == before - 17 ||
                second.GetComponent<EnemyHealth>()->CurrentHealth() == secondBefore - 17);
    EXPECT_FALSE(mine) << "blown up";
    ASSERT_TRUE(blast) << "the blast outlives the mine";
    EXPECT_TRUE(blast->ActiveSelf());
    // A blast still parented to the mine would have gone with it, so it has to be detached before
    // the mine is destroyed.
    EXPECT_EQ(blast->Parent(), nullptr);
    EXPECT_TRUE(blast->GetComponent<kv::ParticleSystem>()->IsPlaying());
    w.Step(200);
    EXPECT_FALSE(blast) << "gone once its particles have died";
}

// --- the missile ---------------------------------------------------------------------------------------

class MissileTest : public SkillsBench {
protected:
    MissileTest() : missileSkill(Asset<MissileBehaviour>("data/skills/Missile.asset.json")) {}
    std::vector<MissileProjectile*> Missiles() { return kv::Runtime::Current().FindAll<MissileProjectile>(); }
    GameCore::Combat::Health& AddTarget(const std::string& name, kv::Vec3 at, const char* layer = "Enemy") {
        return AddShip(w, name, at, *data, layer);
    }
    MissileBehaviour& missileSkill;
    std::unique_ptr<DamageableData> data = MakeHealthData(100);
};

// ScanTargets is asked directly, as it returns the choice without a flight. The distance must be
// below 100, so 100 itself is out, and a later target wins only when strictly nearer, so of two at
// 20 the first stays. Dead ships are passed over even when nearer, like the sunk one at 2 against
// the one at 9.
TEST_F(MissileTest, TheNearestLivingTargetStrictlyInsideAHundredUnitsIsChosenTiesKeepingTheEarlier) {
    struct Target {
        const char* name;
        kv::Vec3 at;
        bool dead = false;
        const char* layer = "Enemy";
    };
    struct Case {
        const char* name;
        std::vector<Target> targets;
        const char* expected;  // null: none
    };
    const Case cases[] = {
        {"nothing in reach", {{"far", {0, 0, 101}}}, nullptr},
        {"exactly a hundred away is never chosen", {{"edge", {100, 0, 0}}}, nullptr},
        {"the nearest", {{"b", {0, 0, 30}}, {"a", {10, 0, 0}}, {"c", {0, 0, -50}}}, "a"},
        {"a tie keeps the earlier", {{"first", {0, 0, 20}}, {"second", {20, 0, 0}}}, "first"},
        {"the dead are skipped", {{"sunk", {2, 0, 0}, true}, {"afloat", {0, 0, 9}}}, "afloat"},
        {"other layers are not searched", {{"friend", {1, 0, 0}, false, "Player"}, {"foe", {0, 0, 40}}}, "foe"},
    };
    SkillUser& user = SpawnUser({&missileSkill});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<kv::SceneObject*> made;
        for (const Target& t : c.targets) {
            auto& h = AddTarget(t.name, t.at, t.layer);
            made.push_back(&h.Owner());
        }
        w.Step();
        for (size_t i = 0; i < c.targets.size(); ++i) {
            if (c.targets[i].dead) made[i]->GetComponent<GameCore::Combat::Health>()->TakeDamage(1000);
        }
        kv::Placement* chosen = missileSkill.ScanTargets(user.Place().Position());
        if (!c.expected) {
            EXPECT_EQ(chosen, nullptr);
            missileSkill.UseSkill();
            EXPECT_TRUE(Missiles().empty()) << "no target, no missile";
        } else {
            ASSERT_NE(chosen, nullptr);
            EXPECT_EQ(chosen->Owner().Name(), c.expected);
        }
        for (auto* o : made) kv::DestroyNow(*o);
    }
    // Only the first twenty colliders of the query are candidates: a nearer twenty-first is not seen.
    std::vector<kv::SceneObject*> crowd;
    for (int i = 0; i < 21; ++i) {
        // Numbers 0 to 19 stand at 50 to 69 units and number 20 at 5. Expecting crowd 0 relies on
        // the query returning colliders in order of creation, which makes the nearest ship the one
        // cut off.
        const float distance = i < 20 ? 50.0f + static_cast<float>(i) : 5.0f;
        crowd.push_back(&AddTarget("crowd " + std::to_string(i), {distance, 0, 0}).Owner());
    }
    w.Step();
    kv::Placement* chosen = missileSkill.ScanTargets(user.Place().Position());
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->Owner().Name(), "crowd 0");
}

TEST_F(MissileTest, OneMissileFliesToItsTargetAndHitsItOnceLeavingTheImpactBehind) {
    SkillUser& user = SpawnUser({&missileSkill}, {0, 0, 0});
    auto& target = AddTarget("target", {0, 0, 30});
    w.Step();
    missileSkill.UseSkill();
    ASSERT_EQ(Missiles().size(), 1u);
    kv::Ref<MissileProjectile> missile(Missiles()[0]);
    EXPECT_EQ(missile->Target(), &target.Owner());
    ExpectNear(missile->Place().Position(), user.Place().Position());
    kv::Ref<kv::SceneObject> impact;
    for (auto* ps : missile->Owner().GetComponentsInChildren<kv::ParticleSystem>(true)) {
        // The impact effect is recognised by its playOnEnable being off. Its Ref is taken in
        // flight because it leaves the missile on arrival.
        if (!ps->playOnEnable) impact = &ps->Owner();
    }
    ASSERT_TRUE(impact);
    float lastDistance = 30;
    int frames = 0;
    // The cap of 300 frames (6 s) ends the loop if the missile does not arrive, and the check
    // after it then fails instead of the test hanging.
    while (missile && frames < 300) {
        w.Step();
        ++frames;
        if (missile) {
            const float d = kv::Vec3::Distance(missile->Place().Position(), target.Place().Position());
            EXPECT_LT(d, lastDistance) << "closes in every frame";
            lastDistance = d;
        }
    }
    EXPECT_FALSE(missile) << "destroyed on arrival";
    EXPECT_GT(frames, 30) << "it flies, it does not jump";
    EXPECT_EQ(target.CurrentHealth(), 100 - GetField<int>(*Template("templates/Missile.template.json")
                                                               .GetComponent<MissileProjectile>(), "damage"));
    ASSERT_TRUE(impact);
    EXPECT_EQ(impact->Parent(), nullptr);
    EXPECT_TRUE(impact->GetComponent<kv::ParticleSystem>()->IsPlaying());
    w.Step(60);
    // 100 less the template's damage of 25; a second hit during the 60 further steps would show as
    // 50.
    EXPECT_EQ(target.CurrentHealth(), 75) << "hit once";
}

// At 60 units the missile is still in flight after 10 steps. Once the target is destroyed the
// missile must go too within two steps, without logging an error.
TEST_F(MissileTest, AMissileWhoseTargetIsRemovedBeforeArrivalIsDestroyed) {
    SpawnUser({&missileSkill});
    auto& target = AddTarget("target", {0, 0, 60});
    w.Step();
    missileSkill.UseSkill();
    kv::Ref<MissileProjectile> missile(Missiles().at(0));
    w.Step(10);
    ASSERT_TRUE(missile);
    const kv::Vec3 where = missile->Place().Position();
    kv::DestroyNow(target.Owner());
    w.Step(2);
    EXPECT_FALSE(missile);
    EXPECT_EQ(w.log.Count(kv::LogLevel::Error), 0u);
    EXPECT_GT(where.z, 0.5f);
}

}  // namespace
}  // namespace skills_test
