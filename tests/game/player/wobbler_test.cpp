// The idle bobber: its two signs drawn at start, the model rocking toward its target, and the bob along
// the object's own up, limited to its step.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "engine/math/random.h"
#include "game/player/wobbler.h"
#include "tests/support/test_world.h"

namespace {

using GameCore::Movement::Wobbler;
using kv::Quat;
using kv::Vec3;

TEST(Wobbler, DrawsTheRollSignThenThePitchSignAtStart) {
    EXPECT_EQ(Wobbler::SignFromDraw(0.5f), -1);
    EXPECT_EQ(Wobbler::SignFromDraw(std::nextafter(0.5f, 1.0f)), 1);
    EXPECT_EQ(Wobbler::SignFromDraw(0), -1);
    EXPECT_EQ(Wobbler::SignFromDraw(1), 1);

    std::set<std::pair<float, float>> seen;
    for (uint64_t seed = 0; seed < 40; ++seed) {
        kv::Rng expected(seed);
        const float h = expected.Value() > 0.5f ? 1.0f : -1.0f;
        const float v = expected.Value() > 0.5f ? 1.0f : -1.0f;
        kv::test::TestWorld w;
        kv::Random::Seed(seed);
        auto& wobbler = w.Create("Buoy").AddComponent<Wobbler>();
        w.Step();
        EXPECT_EQ(wobbler.HorizontalRandom(), h) << seed;
        EXPECT_EQ(wobbler.VerticalRandom(), v) << seed;
        seen.insert({h, v});
    }
    EXPECT_EQ(seen.size(), 4u);  // every pairing of signs turned up
}

/// One physics step per frame, the object tilted so that its up is not the world's.
struct Bobber {
    Bobber() {
        model = &w.Create("Model", &o.Place());
        wobbler = &o.AddComponent<Wobbler>();
        wobbler->model = *model;
    }
    kv::test::TestWorld w{0.02};
    kv::SceneObject& o = w.Create("Boat");
    kv::SceneObject* model = nullptr;
    Wobbler* wobbler = nullptr;
};

TEST(Wobbler, RocksTheModelInPitchAndRollWithItsSigns) {
    // With dt x idleFrequency = 1 the model lands on its target, at a phase of one radian per step.
    Bobber b;
    b.wobbler->idleFrequency = 50;
    kv::Random::Seed(0);
    for (int step = 1; step <= 3; ++step) {
        b.w.Step();
        const float h = b.wobbler->HorizontalRandom(), v = b.wobbler->VerticalRandom();
        const Quat expected = Quat::Euler(-v * 20 * std::cos(float(step)), 0, -h * 5 * std::sin(float(step)));
        EXPECT_LT(Quat::Angle(b.model->Place().LocalRotation(), expected), 1e-3f) << "step " << step;
    }

    // At the usual rate the model only blends toward the target: about 2% of the way in one step.
    Bobber slow;
    slow.w.Step();
    const float h = slow.wobbler->HorizontalRandom(), v = slow.wobbler->VerticalRandom();
    const Quat target = Quat::Euler(-v * 20 * std::cos(0.02f), 0, -h * 5 * std::sin(0.02f));
    const float whole = Quat::Angle(Quat::Identity(), target);
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), slow.model->Place().LocalRotation()), 0.02f * whole, 0.001f * whole);
    EXPECT_LT(Quat::Angle(slow.model->Place().LocalRotation(), target), 0.99f * whole);
}

TEST(Wobbler, BobsAlongItsOwnUpByAtMostItsStep) {
    struct Case {
        const char* what;
        float amount, speed, moved;  // moved: along up after the first step, at phase sin(0.04)
    };
    const float s = std::sin(0.04f);
    const Case cases[] = {
        {"the default bob arrives", 0.00125f, 1, s * 0.00125f},
        {"a big bob is held to its step", 1, 0.01f, 0.01f * 0.02f},
        {"a slow bob that still arrives", 0.001f, 0.01f, s * 0.001f},
    };
    for (const Case& c : cases) {
        Bobber b;
        b.o.Place().SetPosition({2, 1, 3});
        b.o.Place().SetEulerAngles({0, 0, 90});  // up is world -x
        b.wobbler->verticalMovementAmount = c.amount;
        b.wobbler->verticalMovementSpeed = c.speed;
        b.w.Step();
        const Vec3 p = b.o.Place().Position();
        EXPECT_NEAR(p.x, 2 - c.moved, 1e-7f) << c.what;
        EXPECT_NEAR(p.y, 1, 1e-6f) << c.what;
        EXPECT_NEAR(p.z, 3, 1e-6f) << c.what;
    }
}

}  // namespace
