// CannonBall: the lifted flight in physics steps, the damage on arrival within half a unit, the shot and
// landing events in that order, and the return to the pool.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/combat/combat_fixture.h"
#include "game/combat/cannon_ball.h"
#include "game/combat/player_health.h"

namespace {

using combat_test::BallPool;
using GameCore::Combat::CannonBall;
using GameCore::Combat::Health;
using kv::Vec3;

CannonBall& Fire(BallPool& balls, Vec3 from, Vec3 to, float damage = 7,
                 kv::LayerBits layers = kv::Layers::Mask({"Enemy", "Player"})) {
    CannonBall& ball = balls.pool->Get(from);
    ball.SetDamage(damage);
    ball.SetDamagableLayer(layers);
    ball.Init(to);
    return ball;
}

/// Frames until the ball is back in the pool (at most `limit`).
int FlyOut(kv::test::TestWorld& w, CannonBall& ball, int limit = 500) {
    int frames = 0;
    while (ball.InFlight() && frames < limit) {
        w.Step();
        ++frames;
    }
    return frames;
}

/// One physics step per frame, so that frames count steps.
class CannonBallTest : public ::testing::Test {
protected:
    CannonBallTest() : w(0.02), data(combat_test::MakeHealthData(100)) {}

    kv::test::TestWorld w;
    std::unique_ptr<DamageableData> data;
};

TEST_F(CannonBallTest, ArrivalHitsEveryDamageableWithinHalfAUnitThenTellsOfTheLanding) {
    BallPool balls(w, {.speed = 20, .heightMultiplier = 0.3f});
    const Vec3 landing{0, 0, 10};
    // Made in this order, which is the query's.
    Health& a = combat_test::AddShip(w, "A", landing + Vec3(0.8f, 0, 0), *data);
    auto& player = combat_test::AddShip<PlayerHealth>(w, "Player", landing + Vec3(-0.9f, 0, 0), *data, "Player");
    Health& far = combat_test::AddShip(w, "Far", landing + Vec3(1.2f, 0, 0), *data);
    Health& foreign = combat_test::AddShip(w, "Foreign", landing, *data, "Obstacle");
    kv::SceneObject& rock = w.Create("Rock");
    rock.SetLayer(kv::Layers::NameToLayer("Enemy"));
    rock.Place().SetPosition(landing + Vec3(0, 0, 0.5f));
    rock.AddComponent<kv::SphereCollider>();
    Health& twin = combat_test::AddShip(w, "Twin", landing + Vec3(0, 0, -0.5f), *data, "Enemy", 0.2f);
    twin.Owner().AddComponent<kv::SphereCollider>().SetCenter({0, 0, 0.3f});

    std::vector<std::string> journal;
    balls.shot.AddListener([&](OnShotEventArg hit) {
        journal.push_back(std::string("shot ") + std::to_string(hit.damage()) + (hit.isPlayer ? " player" : ""));
        EXPECT_LT(Vec3::Distance(hit.shootpos(), landing), 1e-4f);
    });
    balls.landed.AddListener([&](Vec3 at) {
        journal.push_back("landed");
        EXPECT_LT(Vec3::Distance(at, landing), 1e-4f);
    });
    w.Step();

    CannonBall& ball = Fire(balls, {0, 1, 0}, landing, 6.5f);
    FlyOut(w, ball);
    const std::string shot = "shot " + std::to_string(6.5f);
    EXPECT_EQ(journal, (std::vector<std::string>{shot, shot + " player", shot, shot, "landed"}));
    EXPECT_EQ(a.CurrentHealth(), 93);
    EXPECT_EQ(player.CurrentHealth(), 93);
    EXPECT_EQ(twin.CurrentHealth(), 86) << "once per shape inside the blast";
    EXPECT_EQ(far.CurrentHealth(), 100);
    EXPECT_EQ(foreign.CurrentHealth(), 100);
    EXPECT_FALSE(ball.Owner().ActiveSelf()) << "back in the pool";
}

TEST_F(CannonBallTest, ALandingWithNothingNearStillTellsOfIt) {
    BallPool balls(w, {.speed = 20});
    Health& near = combat_test::AddShip(w, "Near", {0, 0, 11.2f}, *data);
    int shots = 0, landings = 0;
    balls.shot.AddListener([&](OnShotEventArg) { ++shots; });
    balls.landed.AddListener([&](Vec3) { ++landings; });
    w.Step();
    FlyOut(w, Fire(balls, {0, 0, 0}, {0, 0, 10}));
    EXPECT_EQ(shots, 0);
    EXPECT_EQ(landings, 1);
    EXPECT_EQ(near.CurrentHealth(), 100);
}

TEST_F(CannonBallTest, WithoutItsEventAssetsABallStillHitsAndReturnsToItsPool) {
    BallPool balls(w, {.speed = 20});
    // Scene data may leave both out; the copies are made at the pool's start, after this.
    combat_test::SetField(*balls.ball, "onShotEvent", kv::Ref<DataAssetEvents::GameEventVec3>());
    combat_test::SetField(*balls.ball, "onShot", kv::Ref<GameEventShotArg>());
    Health& target = combat_test::AddShip(w, "Target", {0, 0, 10}, *data);
    w.Step();
    FlyOut(w, Fire(balls, {0, 0, 0}, {0, 0, 10}, 7));
    EXPECT_EQ(target.CurrentHealth(), 93);
    EXPECT_EQ(balls.InFlight(), 0);
    EXPECT_EQ(w.log.Count(kv::LogLevel::Error), 0u);
}

TEST_F(CannonBallTest, SunkShipsAreStillHit) {
    BallPool balls(w, {.speed = 20});
    Health& wreck = combat_test::AddShip(w, "Wreck", {0, 0, 10}, *data);
    w.Step();
    wreck.SetCurrentHealth(-4);
    FlyOut(w, Fire(balls, {0, 0, 0}, {0, 0, 10}, 3));
    EXPECT_EQ(wreck.CurrentHealth(), -7);
}

TEST(CannonBallFlight, FliesALiftedArcOrAStraightLineAndLandsOnTheTarget) {
    struct Case {
        const char* what;
        float heightMultiplier;
        Vec3 from, to;
        float minPeak, maxPeak;  // the greatest distance from the straight line
    };
    // The lift follows the ball, so an arc climbs nearly to distance x heightMultiplier (3 here), where a
    // lift fixed over the launch point would reach only half of it.
    const Case cases[] = {
        {"no lift flies the straight line, downhill too", 0, {1, 2, 0}, {1, 0, 10}, 0, 1e-5f},
        {"a lift of 0.3 climbs nearly its full height", 0.3f, {1, 0, 0}, {1, 0, 10}, 2.7f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kv::test::TestWorld world(0.02);
        BallPool balls(world, {.speed = 16, .heightMultiplier = c.heightMultiplier}, 1);
        world.Step();
        const Vec3 along = (c.to - c.from).Normalized();
        CannonBall& ball = Fire(balls, c.from, c.to);
        float peak = 0, lastZ = -1;  // the landing lies straight ahead along z
        Vec3 last = c.from;
        int steps = 0;
        while (ball.InFlight() && steps < 100) {
            world.Step();
            ++steps;
            last = ball.Place().Position();
            const Vec3 rel = last - c.from;
            peak = std::fmax(peak, (rel - along * Vec3::Dot(rel, along)).Length());
            EXPECT_GT(rel.z, lastZ) << "always onward";
            lastZ = rel.z;
        }
        // A curve of 1 flies distance / speed: 10 or 10.2 units at 16 a second end in the 32nd step of 0.02 s.
        EXPECT_EQ(steps, 32);
        EXPECT_LT(Vec3::Distance(last, c.to), 1e-4f) << last;
        EXPECT_GE(peak, c.minPeak);
        EXPECT_LE(peak, c.maxPeak);

        // The same ball back from its pool of one starts its count again.
        CannonBall& again = Fire(balls, c.from, c.to);
        ASSERT_EQ(&again, &ball);
        int second = 0;
        while (again.InFlight() && second < 100) {
            world.Step();
            ++second;
        }
        EXPECT_EQ(second, 32);
    }
}

TEST(CannonBallFlight, TheMotionCurvePacesTheFlight) {
    struct Case {
        const char* what;
        kv::Curve curve;
        int steps;
    };
    // 10 units at 20 a second is 0.5 s at a pace of 1.
    const Case cases[] = {
        {"half pace takes twice as long", kv::Curve::Constant(0.5f), 50},
        {"double pace half as long", kv::Curve::Constant(2), 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kv::test::TestWorld world(0.02);
        BallPool balls(world, {.speed = 20});
        world.Step();
        CannonBall& ball = Fire(balls, {0, 0, 0}, {0, 0, 10});
        combat_test::SetField(ball, "motionCurve", c.curve);
        int steps = 0;
        while (ball.InFlight() && steps < 200) {
            world.Step();
            ++steps;
        }
        EXPECT_NEAR(steps, c.steps, 1);
    }
}

}  // namespace
