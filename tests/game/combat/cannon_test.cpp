// Cannon: the fire-interval routine, the half-second turn, the launch from the pool with the values of
// that moment, and the landing point shifted by the cannon's sideways place on its ship.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "tests/game/combat/combat_fixture.h"
#include "engine/core/time.h"
#include "game/combat/cannon.h"
#include "tests/support/drawn_frames.h"

namespace {

using combat_test::BallPool;
using combat_test::SetField;
using GameCore::Combat::Cannon;
using GameCore::Combat::CannonBall;
using kv::Vec3;

/// A ship at `shipAt` turned to `heading`, with one cannon at `local`, and a ball pool.
struct Battery {
    explicit Battery(Vec3 local = {0, 0.5f, 0}, float heading = 0, Vec3 shipAt = {})
        : balls(w, {.speed = 20, .heightMultiplier = 0}) {
        ship = &w.Create("Ship");
        ship->Place().SetPosition(shipAt);
        ship->Place().SetEulerAngles({0, heading, 0});
        kv::SceneObject& gun = w.Create("Cannon", &ship->Place());
        gun.Place().SetLocalPosition(local);
        cannon = &gun.AddComponent<Cannon>();
        balls.landed.AddListener([this](Vec3 p) { landings.push_back(p); });
    }

    struct Launch {
        int frame;
        CannonBall* ball;
        Vec3 from;
        float damage;
    };
    /// Steps `frames` frames, calling `before(frame)` ahead of each; notes openings and launches.
    void Run(int frames, const std::function<void(int)>& before) {
        std::set<CannonBall*> flying;
        for (int f = 1; f <= frames; ++f) {
            before(f);
            const bool wasOpen = cannon->CanShoot();
            w.Step();
            if (cannon->CanShoot() && !wasOpen) openings.push_back(f);
            for (CannonBall* b : balls.Copies()) {
                if (b->InFlight() && !flying.contains(b)) {
                    launches.push_back({f, b, b->Place().Position(), b->Damage()});
                }
            }
            flying.clear();
            for (CannonBall* b : balls.Copies()) {
                if (b->InFlight()) flying.insert(b);
            }
        }
    }
    std::vector<int> LaunchFrames() const {
        std::vector<int> out;
        for (const Launch& l : launches) out.push_back(l.frame);
        return out;
    }

    kv::test::TestWorld w;
    BallPool balls;
    kv::SceneObject* ship = nullptr;
    Cannon* cannon = nullptr;
    std::vector<int> openings;
    std::vector<Launch> launches;
    std::vector<Vec3> landings;
};

TEST(CannonTimeline, OpensEachIntervalAndLaunchesHalfASecondAfterTheTurnBegins) {
    struct Case {
        float rate;
        std::vector<int> openings;  // frames at 60 Hz after the start frame
        std::vector<int> launches;
    };
    // Rate 2: open at 0.5 s, the turn begins in the next frame and launches at 1.0 s, when the cannon opens
    // again. Rate 4 opens faster than a turn lasts: the turns overlap and each fires its own ball.
    const Case cases[] = {
        {2, {30, 60, 90, 120}, {60, 90, 120}},
        {4, {15, 30, 45, 60, 75, 90, 105, 120}, {45, 60, 75, 90, 105, 120}},
        {1, {60, 120}, {90}},
    };
    auto afterStart = [](std::vector<int> frames) {
        for (int& f : frames) f -= 1;  // the routine starts in the start pass of frame 1
        return frames;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fire rate " << c.rate);
        Battery b;
        const Vec3 target{0, 0, 10};
        b.Run(126, [&](int) { b.cannon->StartShooting(target, c.rate, 5); });
        EXPECT_EQ(afterStart(b.openings), c.openings);
        EXPECT_EQ(afterStart(b.LaunchFrames()), c.launches);
        for (const auto& l : b.launches) {
            EXPECT_EQ(l.from, b.cannon->Place().Position()) << "from the cannon when no muzzle is set";
            EXPECT_EQ(l.damage, 5.0f);
        }
    }
}

TEST(CannonTimeline, TheTurnBeginsTheFrameAfterTheOpeningAndEndsFacingTheTarget) {
    Battery b({0, 0.5f, 0});
    kv::test::DrawnFrames drawn(b.w.runtime);  // the turn is seen
    const Vec3 target{8, 0, 6};
    b.Run(31, [&](int) { b.cannon->StartShooting(target, 2, 5); });
    EXPECT_TRUE(b.cannon->CanShoot()) << "open 0.5 s after its start";
    b.w.Step();
    EXPECT_FALSE(b.cannon->CanShoot()) << "closed again as its turn begins";
    EXPECT_FALSE(b.cannon->TargetFound());
    const Vec3 before = b.cannon->Place().Forward();
    b.w.Step(14);
    const Vec3 midway = b.cannon->Place().Forward();
    EXPECT_GT(Vec3::Distance(midway, before), 0.1f) << "turning";
    b.w.Step(15);
    const Vec3 facing = (target - b.cannon->Place().Position()).Normalized();
    EXPECT_LT(Vec3::Distance(b.cannon->Place().Forward(), facing), 1e-4f);
    EXPECT_EQ(b.balls.InFlight(), 1);
}

TEST(CannonTimeline, WhileNothingDrawsTheTurnIsLeftOutButEveryBallLeavesAsWhenDrawn) {
    // On a turning ship, aiming at a moving target; at 3.5 shots a second each turn starts before the
    // last one has ended, from where that one stands.
    for (float fireRate : {2.0f, 3.5f}) {
        SCOPED_TRACE(testing::Message() << "fire rate " << fireRate);
        struct Seen {
            std::vector<int> frames;
            std::vector<std::array<float, 4>> balls;  // where each left from, and its damage
            std::vector<Vec3> landings;
            bool turnedBetween = false;
        };
        auto play = [fireRate](bool drawn) {
            Battery b({0.8f, 0.5f, 0.3f}, 20);
            kv::SceneObject& muzzle = b.w.Create("Muzzle", &b.cannon->Owner().Place());
            muzzle.Place().SetLocalPosition({0, 0, 0.7f});
            SetField(*b.cannon, "shootPosition", kv::Ref<kv::SceneObject>(&muzzle));
            std::optional<kv::test::DrawnFrames> frames;
            if (drawn) frames.emplace(b.w.runtime);
            Seen s;
            kv::Quat last = b.cannon->Place().LocalRotation();
            int unchanged = 0;
            b.Run(200, [&](int f) {
                b.ship->Place().SetRotation(kv::Quat::Euler(0, 1.5f, 0) * b.ship->Place().Rotation());
                b.cannon->StartShooting({6.0f + 0.05f * static_cast<float>(f), 0, 9}, fireRate, 5.0f + static_cast<float>(f % 4));
                const kv::Quat now = b.cannon->Place().LocalRotation();
                unchanged += now.x == last.x && now.y == last.y && now.z == last.z && now.w == last.w;
                last = now;
            });
            s.turnedBetween = unchanged < 150;
            s.frames = b.LaunchFrames();
            for (const auto& l : b.launches) s.balls.push_back({l.from.x, l.from.y, l.from.z, l.damage});
            s.landings = b.landings;
            return s;
        };
        const Seen drawn = play(true), headless = play(false);
        ASSERT_GE(drawn.frames.size(), 5u);
        EXPECT_EQ(headless.frames, drawn.frames);
        EXPECT_EQ(headless.balls, drawn.balls) << "bit for bit";
        EXPECT_EQ(headless.landings, drawn.landings);
        EXPECT_TRUE(drawn.turnedBetween);
        EXPECT_FALSE(headless.turnedBetween) << "written only where the turns end";
    }
}

TEST(CannonTimeline, AShotTakesTheValuesOfItsLaunchNotOfItsOpening) {
    struct Case {
        const char* what;
        std::function<void(Cannon&, int)> prime;  // before each frame
        Vec3 landing;
        float damage;
        int launches;
    };
    const Vec3 a{0, 0, 10}, bPoint{4, 0, 9};
    const Case cases[] = {
        {"the target lost after the turn began still gets its ball",
         [&](Cannon& c, int f) {
             if (f <= 32) c.StartShooting(a, 2, 5);
         },
         a, 5, 1},
        // The primes after the turn also arm the next opening: a second ball follows at 1.5 s.
        {"a newer target and damage during the turn change this shot",
         [&](Cannon& c, int f) {
             if (f <= 32) c.StartShooting(a, 2, 5);
             else if (f < 61) c.StartShooting(bPoint, 2, 9);
         },
         bPoint, 9, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Battery b;
        b.Run(100, [&](int f) { c.prime(*b.cannon, f); });
        EXPECT_EQ(static_cast<int>(b.launches.size()), c.launches);
        ASSERT_EQ(b.landings.size(), 1u);
        EXPECT_LT(Vec3::Distance(b.landings[0], c.landing), 1e-4f) << b.landings[0];
        EXPECT_EQ(b.launches[0].damage, c.damage);
        EXPECT_TRUE(b.cannon->CanShoot()) << "the last opening found no target and stays open";
    }
}

TEST(CannonLanding, ShiftsAlongWorldXByTheCannonsSidewaysPlaceWhateverTheHeading) {
    const Vec3 target{6, 0, 12};
    for (float heading : {0.0f, 90.0f, 180.0f, 270.0f, 37.0f}) {
        SCOPED_TRACE(testing::Message() << "heading " << heading);
        Battery b({-1.5f, 0.5f, 0.4f}, heading, {2, 0, -3});
        kv::SceneObject& muzzle = b.w.Create("Muzzle", &b.cannon->Owner().Place());
        muzzle.Place().SetLocalPosition({0, 0, 0.7f});
        SetField(*b.cannon, "shootPosition", kv::Ref<kv::SceneObject>(&muzzle));
        b.cannon->StartShooting(target, 2, 5);
        std::vector<Vec3> muzzleAtLaunch;
        b.Run(150, [&](int) { muzzleAtLaunch.push_back(muzzle.Place().Position()); });
        ASSERT_EQ(b.launches.size(), 1u) << "one target handed over, one ball";
        // The muzzle of the launch frame is where the turn left it, which the frame after shows.
        const int f = b.launches[0].frame;
        EXPECT_LT(Vec3::Distance(b.launches[0].from, muzzleAtLaunch[static_cast<size_t>(f)]), 1e-5f);
        ASSERT_EQ(b.landings.size(), 1u);
        EXPECT_LT(Vec3::Distance(b.landings[0], target + Vec3(-1.5f, 0, 0)), 1e-4f) << b.landings[0];
    }
}

TEST(CannonStop, StoppedCompletelyItNeverOpensAgain) {
    Battery b;
    b.Run(20, [&](int) { b.cannon->StartShooting({0, 0, 10}, 2, 5); });
    b.cannon->StopShootingCompletely();
    b.cannon->StopShootingCompletely();  // a second stop is harmless
    b.Run(150, [&](int) { b.cannon->StartShooting({0, 0, 10}, 2, 5); });
    EXPECT_TRUE(b.openings.empty());
    EXPECT_TRUE(b.launches.empty());
}

TEST(CannonStop, ACannonGoneDuringItsTurnLaunchesNothing) {
    for (bool wholeShip : {true, false}) {
        SCOPED_TRACE(wholeShip ? "ship destroyed" : "cannon component destroyed alone");
        Battery b;
        b.Run(41, [&](int) { b.cannon->StartShooting({0, 0, 10}, 2, 5); });
        if (wholeShip) kv::Destroy(*b.ship);
        else kv::Destroy(*b.cannon);
        b.w.Step(60);
        EXPECT_EQ(b.balls.InFlight(), 0);
        EXPECT_TRUE(b.landings.empty());
        EXPECT_EQ(b.w.log.Count(kv::LogLevel::Error), 0u);
    }
}

}  // namespace
