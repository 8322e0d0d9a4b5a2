// The small boat's animation follows the ship's move amount: idle when still, faster when faster.

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/render/animator.h"
#include "game/player/sandal_controller.h"
#include "tests/game/player/player_test_support.h"

namespace player_test {
namespace {

// Runs a ship for one frame at a chosen speed and checks what the controller sets on the boat's
// animator. The movement works out its move amount in the step, and the controller turns that into
// the idle flag and the playback speed. A second test covers a blocked ship, whose move amount
// stays at its last value.
TEST(SandalController, IdlesWhenStillAndPlaysAtTenTimesTheMoveAmountTimesItsSpeed) {
    struct Case {
        const char* what;
        float speed;  // x 0.02 s x curve 1 = the move amount
        bool idle;
        float playback;
    };
    // Speed 5 gives a move amount of 0.1 and a playback of 0.1 x 10 x 2 = 2, the last factor being
    // the controller's own speed. Speed 75 gives 1.5, which counts as 1 and plays at 20. At zero
    // or below the boat idles at the normal rate of 1.
    const Case cases[] = {
        {"still", 0, true, 1},
        {"cruising", 5, false, 0.1f * 10 * 2},
        {"fast: clamped at one unit", 75, false, 1 * 10 * 2},
        {"backing up counts as still", -15, true, 1},
    };
    for (const Case& c : cases) {
        Bench b(0.02);
        b.AddShip();
        b.movement->speedingCurve = kv::Curve::Constant(1);
        b.movement->SetSpeed(c.speed);
        auto& animator = b.model->AddComponent<kv::Animator>();
        animator.SetBool("isOther", true);
        auto& sandal = b.ship->AddComponent<SandalController>();
        sandal.animator = animator;
        sandal.playerMovement = *b.movement;
        b.handler->SetCurveEvaluator(1);
        b.handler->SetSpeeding(true);
        b.w.Step();
        EXPECT_EQ(animator.GetBool("isIdle"), c.idle) << c.what;
        EXPECT_NEAR(animator.speed, c.playback, 1e-5f) << c.what;
        EXPECT_TRUE(animator.GetBool("isOther")) << c.what << ": other parameters untouched";
    }
}

TEST(SandalController, ABlockedShipKeepsTheBoatPlayingAtItsLastRate) {
    Bench b(0.02);
    b.AddShip();
    b.movement->speedingCurve = kv::Curve::Constant(1);
    b.movement->SetSpeed(5);
    auto& animator = b.model->AddComponent<kv::Animator>();
    auto& sandal = b.ship->AddComponent<SandalController>();
    sandal.animator = animator;
    sandal.playerMovement = *b.movement;
    b.collision->layerMask = kv::LayerBits::All();
    kv::SceneObject& rock = b.w.Create("Rock");
    rock.Place().SetPosition({0, 0, 1});
    rock.AddComponent<kv::BoxCollider>();
    b.handler->SetCurveEvaluator(1);
    b.handler->SetSpeeding(true);
    b.w.Step();  // moves once more; its update's probe sees the rock
    ASSERT_TRUE(b.collision->Collision());
    b.movement->SetSpeed(0);  // were it not blocked, the boat would idle now
    // The blocked steps leave the move amount at 0.1, so the new speed of 0 does not reach the
    // animator and the rate stays at 2.
    b.w.Step(3);
    EXPECT_FALSE(animator.GetBool("isIdle"));
    EXPECT_NEAR(animator.speed, 2, 1e-5f);
}

}  // namespace
}  // namespace player_test
