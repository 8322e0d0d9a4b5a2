// Particle systems: bursts on enable, lifetimes, world-space motion, loops, caps, and Detach, which
// lets an effect outlive the ship it was on and then removes itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/discarding_renderer.h"
#include "engine/core/time.h"
#include "engine/math/curve.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "tests/support/test_world.h"

namespace kv::test {
namespace {

class ParticleTest : public ::testing::Test {
protected:
    ParticleTest() { w.runtime.GetService<RenderSystem>().SetRenderer(&drawing); }
    ~ParticleTest() override { w.runtime.GetService<RenderSystem>().SetRenderer(nullptr); }

    /// An inactive object with a system whose particles are all alike (no randomness).
    ParticleSystem& MakeSystem(SceneObject& o) {
        o.SetActive(false);
        auto& ps = o.AddComponent<ParticleSystem>();
        ps.randomness = 0;
        ps.lifetime = 1;
        ps.burstCount = 10;
        ps.startSpeed = 2;
        ps.coneAngle = 0;  // straight up the object's up
        ps.shapeRadius = 0;
        return ps;
    }
    TestWorld w{0.1};
    DiscardingRenderer drawing;  // something draws the frames, so bursts make sprites
};

TEST_F(ParticleTest, BurstsWhenEnabledMovesInWorldSpaceAndDiesAfterItsLifetime) {
    SceneObject& o = w.Create("Effect");
    ParticleSystem& ps = MakeSystem(o);
    ps.gravity = 10;
    o.SetActive(true);
    EXPECT_EQ(ps.ParticleCount(), 10);
    w.Step(1);  // 0.1 s: up at 2/s, slowed by gravity
    const auto& p = ps.Particles().front();
    EXPECT_NEAR(p.velocity.y, 2 - 10 * 0.1f, 1e-4f);
    EXPECT_NEAR(p.position.y, (2 - 1.0f) * 0.1f, 1e-4f);
    // Moving the emitter leaves emitted particles where they are.
    o.Place().SetPosition({50, 0, 0});
    w.Step(1);
    EXPECT_LT(ps.Particles().front().position.x, 1);
    w.Step(8);  // 1.0 s in all
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsPlaying());
}

// A system left idle sits out the updates; each way out of idleness brings its particles back to life.
TEST_F(ParticleTest, AnIdleSystemWakesForPlayABurstAndDetach) {
    SceneObject& o = w.Create("Effect");
    ParticleSystem& ps = MakeSystem(o);
    ps.playOnEnable = false;
    o.SetActive(true);
    w.Step(2);  // idle since its first update
    ps.Play();
    w.Step(1);
    ASSERT_EQ(ps.ParticleCount(), 10);
    EXPECT_NEAR(ps.Particles().front().age, 0.1f, 1e-5f);
    w.Step(12);  // all dead, the burst done: idle again
    EXPECT_EQ(ps.ParticleCount(), 0);
    ps.EmitBurst(3, {1, 2, 3}, Quat{}, 0);
    w.Step(1);
    ASSERT_EQ(ps.ParticleCount(), 3);
    EXPECT_NEAR(ps.Particles().front().age, 0.1f, 1e-5f);
    w.Step(12);
    Ref<SceneObject> ref(o);
    ps.Detach();  // nothing playing: removed at its next update
    w.Step(1);
    EXPECT_FALSE(ref);
}

// A burst fills its shape: every particle starts inside the ball about the emitter, leaves within the cone
// about the object's up (turned with the object) at a speed within the variation, and together they reach
// across the whole cap and ball rather than bunching on one side or an axis.
TEST_F(ParticleTest, ABurstSpreadsOverItsConeBallAndVariation) {
    struct Case {
        float coneAngle;
        float randomness;
    };
    for (const Case c : {Case{0, 0}, Case{25, 0.4f}, Case{90, 0.3f}, Case{180, 0}}) {
        SCOPED_TRACE(c.coneAngle);
        SceneObject& o = w.Create("Effect");
        ParticleSystem& ps = MakeSystem(o);
        ps.burstCount = 2000;
        ps.maxParticles = 2000;
        ps.coneAngle = c.coneAngle;
        ps.randomness = c.randomness;
        ps.shapeRadius = 0.5f;
        ps.lifetime = 2;
        ps.startSize = 0.4f;
        const Vec3 at{3, 1, -2};
        // The object's up turned to world +x.
        o.Place().SetPosition(at);
        o.Place().SetRotation(Quat::Euler(0, 0, -90));
        const Vec3 axis = o.Place().Up();
        o.SetActive(true);
        ASSERT_EQ(ps.ParticleCount(), 2000);
        const float cosMax = std::cos(c.coneAngle * Mathf::Deg2Rad);
        float lowestCos = 1, farthest = 0, slowest = 1e9f, fastest = 0;
        Vec3 meanOffset{}, meanSide{};
        for (const auto& p : ps.Particles()) {
            const Vec3 offset = p.position - at;
            ASSERT_LE(offset.Length(), 0.5f + 1e-5f);
            const float speed = p.velocity.Length();
            ASSERT_GE(speed, 2 * (1 - c.randomness) - 1e-4f);
            ASSERT_LE(speed, 2 * (1 + c.randomness) + 1e-4f);
            const float cosToAxis = Vec3::Dot(p.velocity / speed, axis);
            ASSERT_GE(cosToAxis, cosMax - 1e-4f);
            ASSERT_GE(p.lifetime, 2 * (1 - c.randomness) - 1e-4f);
            ASSERT_LE(p.lifetime, 2 * (1 + c.randomness) + 1e-4f);
            ASSERT_GE(p.size, 0.4f * (1 - c.randomness) - 1e-4f);
            ASSERT_LE(p.size, 0.4f * (1 + c.randomness) + 1e-4f);
            lowestCos = std::min(lowestCos, cosToAxis);
            farthest = std::max(farthest, offset.Length());
            slowest = std::min(slowest, speed);
            fastest = std::max(fastest, speed);
            meanOffset += offset / 2000.0f;
            meanSide += (p.velocity / speed - axis * cosToAxis) / 2000.0f;
        }
        EXPECT_GT(farthest, 0.45f) << "the ball is not filled";
        EXPECT_LT(meanOffset.Length(), 0.05f) << "the start points lean to one side";
        EXPECT_LT(meanSide.Length(), 0.05f) << "the directions lean to one side of the axis";
        if (c.coneAngle > 0) {
            EXPECT_LT(lowestCos, cosMax + 0.05f * (1 - cosMax) + 1e-3f) << "the cap's rim is never reached";
        }
        if (c.randomness > 0) {
            EXPECT_GT(fastest - slowest, 3.6f * c.randomness) << "the speeds do not vary over their range";
        }
        w.runtime.DestroyNow(o);
    }
}

TEST_F(ParticleTest, LoopsReburstUntilStoppedAndTheCapHolds) {
    SceneObject& o = w.Create("Smoke");
    ParticleSystem& ps = MakeSystem(o);
    ps.loop = true;
    ps.duration = 0.5f;
    ps.lifetime = 10;
    ps.rateOverTime = 20;
    ps.maxParticles = 25;
    o.SetActive(true);
    w.Step(3);  // 0.3 s: the burst and 6 more
    EXPECT_EQ(ps.ParticleCount(), 16);
    w.Step(3);  // past the cycle: a second burst, capped
    EXPECT_EQ(ps.ParticleCount(), 25);
    ps.Stop();
    EXPECT_FALSE(ps.IsEmitting());
    EXPECT_TRUE(ps.IsPlaying());
    ps.Stop(true);
    EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST_F(ParticleTest, FreezesWithGameTimeAndClearsWhenHidden) {
    SceneObject& o = w.Create("Effect");
    ParticleSystem& ps = MakeSystem(o);
    o.SetActive(true);
    const Vec3 before = ps.Particles().front().position;
    Time::SetTimeScale(0);
    w.Step(5);
    EXPECT_EQ(ps.Particles().front().position, before);
    Time::SetTimeScale(1);
    o.SetActive(false);
    EXPECT_EQ(ps.ParticleCount(), 0);
    // Reuse from a pool replays the effect.
    o.SetActive(true);
    EXPECT_EQ(ps.ParticleCount(), 10);
}

TEST_F(ParticleTest, DetachedEffectOutlivesItsShipThenRemovesItself) {
    SceneObject& ship = w.Create("Ship");
    ship.Place().SetPosition({4, 0, 7});
    SceneObject& fx = w.Create("Sinking", &ship.Place());
    fx.Place().SetLocalPosition({0, 1, 0});
    ParticleSystem& ps = MakeSystem(fx);
    ps.loop = true;
    ps.duration = 0.3f;
    fx.SetActive(true);
    Ref<SceneObject> fxRef(fx);
    ps.Detach();
    EXPECT_EQ(fx.Place().Parent(), nullptr);
    EXPECT_EQ(fx.Place().Position(), (Vec3{4, 1, 7}));
    Destroy(ship);
    w.Step(2);
    ASSERT_TRUE(fxRef) << "the effect went with its ship";
    EXPECT_GT(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.loop) << "a detached loop would never end";
    w.Step(20);
    EXPECT_FALSE(fxRef) << "the finished effect is still there";
}

// One system can hold the bursts of many emitters: each burst is marked, and clearing one emitter's leaves
// the others' and a burst of the same emitter made after the clearing (before anything was read).
TEST_F(ParticleTest, TaggedBurstsAreClearedOneEmitterAtATime) {
    SceneObject& o = w.Create("Kind");
    ParticleSystem& ps = MakeSystem(o);
    ps.playOnEnable = false;
    o.SetActive(true);
    const Vec3 a{1, 0, 0}, b{0, 0, 5}, c{-3, 0, 0};
    ps.EmitBurst(3, a, Quat::Identity(), 1);
    ps.EmitBurst(2, b, Quat::Euler(90, 0, 0), 2);
    ps.ClearTagged(1);
    ps.EmitBurst(4, c, Quat::Identity(), 1);
    ASSERT_EQ(ps.ParticleCount(), 6);
    int atB = 0, atC = 0;
    for (const auto& p : ps.Particles()) {
        atB += p.position == b ? 1 : 0;
        atC += p.position == c ? 1 : 0;
        if (p.position == b) {
            EXPECT_NEAR(std::fabs(p.velocity.z), 2, 1e-5f) << "turned with its emitter";
        }
    }
    EXPECT_EQ(atB, 2);
    EXPECT_EQ(atC, 4);
    w.Step();
    ps.ClearTagged(2);
    EXPECT_EQ(ps.ParticleCount(), 4);
    ps.ClearTagged(7);  // never used: nothing happens
    EXPECT_EQ(ps.ParticleCount(), 4);
    // Headless the marks hold for the lifetimes alone.
    w.runtime.GetService<RenderSystem>().SetRenderer(nullptr);
    ps.EmitBurst(5, a, Quat::Identity(), 3);
    EXPECT_EQ(ps.ParticleCount(), 9);
    ps.ClearTagged(3);
    EXPECT_EQ(ps.ParticleCount(), 4);
}

// A sprite's size follows sizeOverLife over its age closely (the curve is sampled), and a curve changed
// during play is followed from the next frame on.
TEST_F(ParticleTest, ASpritesSizeFollowsItsCurveOverItsLife) {
    SceneObject& o = w.Create("Effect");
    ParticleSystem& ps = MakeSystem(o);
    ps.startSize = 2;
    ps.sizeOverLife = Curve({{0, 0.6f, 0, 3}, {0.3f, 1, 0, 0}, {1, 0.3f, -1, 0}});
    o.SetActive(true);
    ParticleSystem::Particle p = ps.Particles().front();
    for (float age : {0.0f, 0.05f, 0.3f, 0.47f, 0.8f, 0.999f}) {
        SCOPED_TRACE(age);
        p.age = age;
        EXPECT_NEAR(ps.SizeAt(p), 2 * ps.sizeOverLife.Evaluate(age), 2e-3f);
    }
    ps.sizeOverLife = Curve::Linear(0, 1, 1, 3);
    w.Step();
    p.age = 0.5f;
    EXPECT_NEAR(ps.SizeAt(p), 4, 1e-4f);
}

// Headless nothing is seen, so a burst places no sprite; each particle keeps its lifetime alone, and the
// counts, the end of playing and a detached effect's end go by those lifetimes as in a drawn run.
TEST_F(ParticleTest, HeadlessABurstKeepsOnlyItsLifetimes) {
    w.runtime.GetService<RenderSystem>().SetRenderer(nullptr);
    SceneObject& ship = w.Create("Ship");
    SceneObject& fx = w.Create("Effect", &ship.Place());
    ParticleSystem& ps = MakeSystem(fx);
    ps.randomness = 0.5f;  // lifetimes 0.5 to 1.5 s
    ps.burstCount = 200;
    ps.maxParticles = 250;
    fx.SetActive(true);
    EXPECT_EQ(ps.ParticleCount(), 200);
    EXPECT_TRUE(ps.Particles().empty()) << "no sprite is placed headless";
    ps.Emit(100);
    EXPECT_EQ(ps.ParticleCount(), 250) << "the cap counts the unseen";
    w.Step(4);  // 0.4 s: none has died yet
    EXPECT_EQ(ps.ParticleCount(), 250);
    w.Step(6);  // 1.0 s: about half
    EXPECT_GT(ps.ParticleCount(), 50);
    EXPECT_LT(ps.ParticleCount(), 200);
    Ref<SceneObject> fxRef(fx);
    ps.Detach();
    w.Step(4);  // 1.4 s
    ASSERT_TRUE(fxRef) << "gone before its last particle died";
    EXPECT_TRUE(ps.IsPlaying());
    w.Step(2);  // 1.6 s: every lifetime is over
    EXPECT_FALSE(fxRef);
    // Switched off and on, a system starts again from its burst alone.
    SceneObject& other = w.Create("Other");
    ParticleSystem& again = MakeSystem(other);
    other.SetActive(true);
    w.Step(3);
    other.SetActive(false);
    EXPECT_EQ(again.ParticleCount(), 0);
    other.SetActive(true);
    EXPECT_EQ(again.ParticleCount(), 10);
    w.Step(9);
    EXPECT_EQ(again.ParticleCount(), 10);
    w.Step(1);
    EXPECT_EQ(again.ParticleCount(), 0);
}

}  // namespace
}  // namespace kv::test
