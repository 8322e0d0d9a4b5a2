// The follow camera: offsets taken at start, the close view after a second without a touch, the eased
// follow in physics steps and the optional look-at.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/player/camera_controller.h"
#include "tests/game/player/player_test_support.h"

namespace player_test {
namespace {

using GameCore::Cam::CameraController;
using kv::Vec3;

/// One physics step per frame; the ship at (5, 0, 5), the camera at ship + (0, 12, -12).
class CameraControllerTest : public ::testing::Test {
protected:
    // The ship exists before any camera starts, as the camera looks for it then. It stands off the
    // origin, so an offset cannot be mistaken for a position.
    CameraControllerTest() {
        b.AddShip();
        b.ship->Place().SetPosition({5, 0, 5});
    }
    // Places the object relative to the ship's initial spot. The offsets are taken in the first
    // step, so a test can still change fields on the returned controller before stepping.
    CameraController& AddCamera(Vec3 offset = {0, 12, -12}) {
        kv::SceneObject& o = b.w.Create("Camera");
        o.Place().SetPosition(Vec3{5, 0, 5} + offset);
        return o.AddComponent<CameraController>();
    }
    Vec3 CameraAt(const CameraController& c) const { return c.Owner().Place().Position(); }

    Bench b{0.02};
};

TEST_F(CameraControllerTest, TakesItsFarAndCloseOffsetsFromTheStart) {
    struct Case {
        const char* what;
        Vec3 offset;
        float zoom;
        Vec3 idle;
    };
    // The idle offset is the start offset divided by the zoom: 12 / 1.2 = 10. A zoom of 0 cannot
    // divide, so it counts as 1 and is reported.
    const Case cases[] = {
        {"the usual view", {0, 12, -12}, 1.2f, {0, 10, -10}},
        {"no zoom", {3, 6, -9}, 1, {3, 6, -9}},
        {"twice as close", {0, 12, -12}, 2, {0, 6, -6}},
        {"a zoom of 0 is no zoom", {0, 12, -12}, 0, {0, 12, -12}},
    };
    for (const Case& c : cases) {
        CameraController& cam = AddCamera(c.offset);
        cam.zoomMultiplier = c.zoom;
        b.w.Step();
        EXPECT_EQ(cam.followTarget.Get(), b.ship) << c.what;
        EXPECT_EQ(cam.StartOffset(), c.offset) << c.what;
        EXPECT_EQ(cam.IdleOffset(), c.idle) << c.what;
        EXPECT_EQ(cam.Offset(), c.offset) << c.what;
        // Removed at once, so just one camera follows the ship in the next case.
        kv::DestroyNow(cam.Owner());
    }
    // One warning over the four cases, from the zoom of 0.
    EXPECT_EQ(b.w.log.Count(kv::LogLevel::Warning), 1u);
    EXPECT_TRUE(b.w.log.Contains(kv::LogLevel::Warning, {"Camera", "zoomMultiplier"}));
}

TEST_F(CameraControllerTest, ClosesInAfterASecondUntouchedAndBacksOffWhileTheScreenIsHeld) {
    CameraController& cam = AddCamera();
    // 0.9 s is short of the one-second wait, and the next 0.2 s carries it past.
    b.w.StepSeconds(0.9);
    EXPECT_EQ(cam.Offset(), cam.StartOffset());
    b.w.StepSeconds(0.2);
    EXPECT_EQ(cam.Offset(), cam.IdleOffset());
    // It glides in rather than jumps.
    b.w.Step();
    // The offset switches at once but the position eases after it, so the distance lies between
    // about 14.1 (idle) and 17.0 (start).
    const float distance = Vec3::Distance(CameraAt(cam), b.ship->Place().Position());
    EXPECT_LT(distance, cam.StartOffset().Length());
    EXPECT_GT(distance, cam.IdleOffset().Length());

    b.input.FeedPointerDown({270, 480});
    b.w.Step();
    EXPECT_EQ(cam.Offset(), cam.StartOffset());
    int closeFrames = 0;
    // 150 frames of 0.02 s are 3 s, long enough for several one-second waits to end while the
    // screen is held.
    for (int i = 0; i < 150; ++i) {
        b.w.Step();
        if (cam.Offset() == cam.IdleOffset()) ++closeFrames;
    }
    // A wait that began before the touch may still end in it, and win for one frame.
    EXPECT_LE(closeFrames, 1);
    EXPECT_EQ(cam.Offset(), cam.StartOffset());

    b.input.FeedPointerUp({270, 480});
    // Releasing the touch does not bring the close view by itself; a full untouched second has to
    // pass again.
    b.w.StepSeconds(1.1);
    EXPECT_EQ(cam.Offset(), cam.IdleOffset());
}

TEST_F(CameraControllerTest, EasesTowardTheShipAndLandsExactlyWhenTheStepIsWhole) {
    struct Case {
        float followSpeed;
        float fraction;  // of the way covered in one step
    };
    // The fraction is followSpeed times the 0.02 s step: 2 gives 0.04 and 25 gives 0.5. A speed of
    // 100 would give 2, which is held at 1 so the camera does not overshoot.
    const Case cases[] = {{2, 0.04f}, {25, 0.5f}, {50, 1}, {100, 1}};
    // Far out at sea, then back near the origin: p + (wanted - p) would lose the low bits of wanted.
    const Vec3 farOut{12345.678f, 0, -9876.543f};
    for (const Case& c : cases) {
        // The previous round left the ship near the origin, so it goes back out before the new
        // camera takes its offset.
        b.ship->Place().SetPosition(farOut);
        kv::SceneObject& o = b.w.Create("Camera");
        o.Place().SetPosition(farOut + Vec3{0, 12, -12});
        CameraController& cam = o.AddComponent<CameraController>();
        cam.followSpeed = c.followSpeed;
        b.w.Step();
        const Vec3 from = CameraAt(cam);
        b.ship->Place().SetPosition({0.1f, 0, 0.2f});
        b.w.Step();
        const Vec3 wanted = b.ship->Place().Position() + cam.Offset();
        if (c.fraction == 1) {
            // Compared float by float, so the landing must be exact however Vec3 itself compares.
            EXPECT_EQ(CameraAt(cam).x, wanted.x) << c.followSpeed;
            EXPECT_EQ(CameraAt(cam).y, wanted.y) << c.followSpeed;
            EXPECT_EQ(CameraAt(cam).z, wanted.z) << c.followSpeed;
        } else {
            const Vec3 expected = from + (wanted - from) * c.fraction;
            // Near 12345 neighbouring floats are about 0.001 apart, so a partial step cannot be
            // checked more tightly than this.
            EXPECT_LT(Vec3::Distance(CameraAt(cam), expected), 2e-3f) << c.followSpeed;
        }
        kv::DestroyNow(cam.Owner());
    }
}

TEST_F(CameraControllerTest, TurnsToFaceTheShipOnlyWhenAsked) {
    CameraController& looking = AddCamera();
    looking.lookAtTarget = true;
    CameraController& still = AddCamera({4, 3, 0});
    b.w.Step();
    b.ship->Place().SetPosition({9, 0, 1});
    b.w.Step(3);
    // Measured from where the camera ended up while still easing, so the turn has to use the
    // position reached in the same step.
    const Vec3 toShip = (b.ship->Place().Position() - CameraAt(looking)).Normalized();
    EXPECT_LT(Vec3::Distance(looking.Owner().Place().Forward(), toShip), 1e-5f);
    EXPECT_EQ(still.Owner().Place().Rotation(), kv::Quat::Identity());
}

TEST_F(CameraControllerTest, FollowsAnAuthoredTargetRatherThanTheShip) {
    kv::SceneObject& buoy = b.w.Create("Buoy");
    buoy.Place().SetPosition({-20, 0, 0});
    // The target is set on a detached template, so the spawned copy has it before its start and
    // does not fall back to the ship.
    auto camera = kv::SceneObject::CreateDetached("Camera");
    camera->Place().SetPosition({-20, 5, -5});
    camera->AddComponent<CameraController>().followTarget = buoy;
    // The controller under test belongs to the copy, not to the template.
    CameraController& cam = *b.w.runtime.Spawn(*camera).GetComponent<CameraController>();
    b.w.Step();
    EXPECT_EQ(cam.followTarget.Get(), &buoy);
    EXPECT_EQ(cam.StartOffset(), Vec3(0, 5, -5));
}

TEST_F(CameraControllerTest, StandsStillWhileGameTimeDoes) {
    CameraController& cam = AddCamera();
    b.w.Step();
    const Vec3 at = CameraAt(cam);
    kv::Time::SetTimeScale(0);
    b.ship->Place().SetPosition({30, 0, 30});
    // Three seconds would be ample for the idle wait, so the unchanged offset shows that the wait
    // runs on game time, as the follow does.
    b.w.StepSeconds(3);
    EXPECT_EQ(CameraAt(cam), at);
    EXPECT_EQ(cam.Offset(), cam.StartOffset());
}

TEST(CameraControllerWithoutTarget, StaysWhereTheSceneHasIt) {
    // A bare world without a ship, so the search at start finds nothing.
    kv::test::TestWorld w(0.02);
    kv::SceneObject& o = w.Create("Camera");
    o.Place().SetPosition({1, 2, 3});
    auto& cam = o.AddComponent<CameraController>();
    w.StepSeconds(2);
    EXPECT_FALSE(cam.followTarget);
    EXPECT_EQ(o.Place().Position(), Vec3(1, 2, 3));
    EXPECT_TRUE(w.log.Contains(kv::LogLevel::Warning, {"no follow target"}));
}

}  // namespace
}  // namespace player_test
