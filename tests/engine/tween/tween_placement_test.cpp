// Tweens of placements: positions, rotations, look-at, scale and shakes, and their tie to the object.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <bit>
#include <cstdint>
#include <vector>
#include <memory>
#include <cmath>

#include "engine/math/random.h"
#include "engine/tween/tween_service.h"
#include "tests/support/test_world.h"

namespace kv::test {
namespace {

// Drives tweens that write to a Placement and reads the pose back from it. The fixture's members
// must keep their order, since the ship and the service are both taken from the world built first.
// A test makes a tween on the ship, steps the world in frames of 0.1 s and compares the pose
// partway and at the end; the shake tests pass their own shorter frames to the runtime. The last
// tests remove the object under a tween and use ActiveCount or the handle to see that it ends
// without completing.
class TweenPlacement : public ::testing::Test {
protected:
    TweenPlacement() : w(0.1), ship(w.Create("Ship")), service(w.runtime.GetService<TweenService>()) {}
    TestWorld w;
    SceneObject& ship;
    TweenService& service;
};

TEST_F(TweenPlacement, MoveWorksInWorldSpaceUnderAParent) {
    SceneObject& parent = w.Create("Parent");
    parent.Place().SetPosition({10, 0, 0});
    // The turned parent makes world and local axes differ, so a move that wrote local coordinates
    // would miss the expected points.
    parent.Place().SetEulerAngles({0, 90, 0});
    ship.Place().SetParent(&parent.Place(), false);
    Tweens::Move(ship.Place(), Vec3{10, 0, 4}, 1).SetEase(Ease::Linear);
    w.Step(5);
    EXPECT_EQ(ship.Place().Position(), (Vec3{10, 0, 2}));
    w.Step(5);
    EXPECT_EQ(ship.Place().Position(), (Vec3{10, 0, 4}));
    // The parent is turned by 90 degrees about y, so the world offset (0, 0, 4) from it reads as
    // (-4, 0, 0) in its own axes.
    EXPECT_EQ(ship.Place().LocalPosition(), (Vec3{-4, 0, 0}));
}

TEST_F(TweenPlacement, LocalMoveAndScaleWorkInLocalSpace) {
    SceneObject& parent = w.Create("Parent");
    parent.Place().SetPosition({10, 0, 0});
    ship.Place().SetParent(&parent.Place(), false);
    Tweens::LocalMove(ship.Place(), Vec3{0, 2, 0}, 1).SetEase(Ease::Linear);
    Tweens::Scale(ship.Place(), 3.0f, 1).SetEase(Ease::Linear);
    w.Step(5);
    // Halfway the local position is (0, 1, 0), and the parent's 10 on x comes on top in world
    // space.
    EXPECT_EQ(ship.Place().Position(), (Vec3{10, 1, 0}));
    EXPECT_EQ(ship.Place().LocalScale(), (Vec3{2, 2, 2}));
    w.Step(5);
    EXPECT_EQ(ship.Place().LocalScale(), (Vec3{3, 3, 3}));
}

TEST_F(TweenPlacement, MoveYLeavesTheOtherAxesToOtherMotion) {
    ship.Place().SetPosition({1, 5, 1});
    Tweens::MoveY(ship.Place(), -1.0f, 1).SetEase(Ease::Linear);
    w.Step(2);
    // Stands in for other code that moves the ship sideways while the tween runs; y is passed back
    // unchanged.
    ship.Place().SetPosition({7, ship.Place().Position().y, -7});
    w.Step(3);
    // Halfway from 5 to -1 is 2. Had the tween kept the x and z from its start, they would be back
    // at 1 here.
    EXPECT_EQ(ship.Place().Position(), (Vec3{7, 2, -7}));
    w.Step(5);
    EXPECT_EQ(ship.Place().Position(), (Vec3{7, -1, -7}));
}

TEST_F(TweenPlacement, RotateTakesTheShortWayRound) {
    ship.Place().SetEulerAngles({0, 10, 0});
    Tweens::Rotate(ship.Place(), Vec3{0, 350, 0}, 1).SetEase(Ease::Linear);
    w.Step(5);
    // From 10 to 350 degrees the short way is 20 degrees back through 0, so the midpoint faces 0.
    // The long way would face 180.
    EXPECT_NEAR(Quat::Angle(ship.Place().Rotation(), Quat::Euler(0, 0, 0)), 0.0f, 1e-3f);
    w.Step(5);
    EXPECT_EQ(ship.Place().Rotation(), Quat::Euler(0, -10, 0));
}

TEST_F(TweenPlacement, LocalRotateRelativeAddsToTheEulerAnglesAtStart) {
    ship.Place().SetLocalEulerAngles({0, 90, 0});
    // The offset is added axis by axis to the local angles (0, 90, 0), giving (-30, 90, 0) as the
    // goal.
    Tweens::LocalRotate(ship.Place(), Vec3{-30, 0, 0}, 1).SetRelative();
    w.Step(10);
    EXPECT_EQ(ship.Place().LocalRotation(), Quat::Euler(-30, 90, 0));
}

TEST_F(TweenPlacement, LookAtReachesTheLookRotationOfTheTargetFixedAtStart) {
    ship.Place().SetPosition({1, 0, 1});
    // Seen from (1, 0, 1) the target lies along (10, 0, 10), a turn of 45 degrees from the
    // identity rotation.
    const Vec3 target{11, 0, 11};
    int done = 0;
    Tweens::LookAt(ship.Place(), target, 0.5f).OnComplete([&] { ++done; });
    // The first frame starts the tween, which is when it takes the ship's position to work out its
    // goal.
    w.Step(1);
    ship.Place().SetPosition({-50, 0, 0});  // the goal was fixed when the tween started
    w.Step(1);
    const float midway = Quat::Angle(ship.Place().Rotation(), Quat::Identity());
    // Two frames of 0.1 s are 0.4 of the 0.5 s, and OutQuad(0.4) = 1 - 0.36 = 0.64, so the ship
    // has turned 28.8 degrees.
    EXPECT_NEAR(midway, 45.0f * Evaluate(Ease::OutQuad, 0.4f), 1e-2f);
    w.Step(3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(ship.Place().Rotation(), Quat::LookRotation(target - Vec3{1, 0, 1}));
    EXPECT_NEAR(Vec3::Angle(ship.Place().Forward(), Vec3{1, 0, 1}), 0.0f, 1e-2f);
}

TEST_F(TweenPlacement, RotationShakeFadesOutAndRestoresTheRotationExactly) {
    // A fixed seed makes the random swings, and so the measured angles, the same on each run.
    Random::Seed(7);
    const Quat rest = Quat::Euler(5, 40, 0);
    ship.Place().SetLocalRotation(rest);
    // Read back from the placement, so the exact comparison at the end is against the stored
    // rotation and not the one passed in.
    const Quat start = ship.Place().LocalRotation();
    const Vec3 strength{3, 3, 3};
    Tweens::ShakeRotation(ship.Place(), 1.0f, strength);  // 10 swings a second
    float early = 0, late = 0;
    for (int frame = 1; frame <= 19; ++frame) {
        w.runtime.Frame(0.05);  // two samples a swing
        const float t = frame * 0.05f;
        // The bound below at t = 0.25, for example, falls in swing 2 and allows 3 x 0.8 = 2.4
        // degrees, plus 0.05 for rounding.
        const float angle = Quat::Angle(ship.Place().LocalRotation(), start);
        // Swing i reaches strength x (1 - i / 10) at most: the bound falls with time.
        EXPECT_LE(angle, 3.0f * (1.0f - std::floor(t * 10.0f) / 10.0f) + 0.05f) << "at " << t;
        if (t < 0.3f) early = std::max(early, angle);
        if (t >= 0.6f) late = std::max(late, angle);
    }
    EXPECT_GT(early, 1.0f);  // it did shake
    EXPECT_LT(late, 0.6f * early);
    // The loop stopped at 0.95 s; this longer frame carries the shake past its end at 1 s.
    w.Step(1);
    EXPECT_FALSE(service.ActiveCount());
    // Comparing the four components one by one leaves no room for a rotation that is merely close
    // to the old one.
    const Quat end = ship.Place().LocalRotation();
    EXPECT_EQ(end.x, start.x);
    EXPECT_EQ(end.y, start.y);
    EXPECT_EQ(end.z, start.z);
    EXPECT_EQ(end.w, start.w);
}

TEST_F(TweenPlacement, OverlappingShakesSwingAboutOneRestAndSettleOnItExactly) {
    // A later shake no longer takes an earlier one's tilt as its rest: each hit of a barrage used to leave
    // the object a little more askew. Cases: a barrage of a shake a frame, and one whose newest shake is
    // killed half-way, which leaves the object where it stands.
    struct Case {
        const char* what;
        int shakes;
        bool killNewest;
    };
    for (const Case c : {Case{"a barrage", 20, false}, Case{"the newest killed half-way", 3, true}}) {
        SCOPED_TRACE(c.what);
        Random::Seed(3);
        SceneObject& model = w.Create("Model");
        model.Place().SetLocalRotation(Quat::Euler(0, 30, 0));
        const Quat start = model.Place().LocalRotation();
        Tween newest;
        float most = 0;
        for (int i = 0; i < c.shakes; ++i) {
            newest = Tweens::ShakeRotation(model.Place(), 0.5f, Vec3{3, 3, 3});
            w.Step(1);
            EXPECT_EQ(service.ActiveCount(), 1u) << "the newest takes over";
            most = std::max(most, Quat::Angle(model.Place().LocalRotation(), start));
        }
        EXPECT_GT(most, 0.1f) << "shaking";
        // One shake's swing at most (3 degrees on each axis), however many run: it is the newest that shows.
        EXPECT_LE(most, 3.0f * std::sqrt(3.0f) + 0.01f);
        const Quat killedAt = model.Place().LocalRotation();
        if (c.killNewest) newest.Kill();
        w.Step(10);
        EXPECT_EQ(service.ActiveCount(), 0u);
        const Quat end = model.Place().LocalRotation(), want = c.killNewest ? killedAt : start;
        EXPECT_EQ(end.x, want.x);
        EXPECT_EQ(end.y, want.y);
        EXPECT_EQ(end.z, want.z);
        EXPECT_EQ(end.w, want.w);
    }
}

TEST(TweenStacking, TweensOfOneValueStartedOverOneAnotherShowWhatEveryWriteWouldHaveShown) {
    // A newer running tween's write covers an older one's, which then writes nothing. Each way of
    // writing one value is played against the same tweens as plain setters, which write every frame:
    // every frame's value must be the same, bit for bit.
    enum class Way { Moves, DeclaredSetters, PlacementSetters, PlainSetters };
    auto play = [](Way way) {
        TestWorld w(0.05);
        SceneObject& shared = w.Create("Shared");
        Placement& p = shared.Place();
        auto value = std::make_shared<Vec3>();
        std::vector<std::vector<uint32_t>> seen;
        for (int frame = 0; frame < 40; ++frame) {
            if (frame % 3 == 0 && frame < 24) {
                const int i = frame / 3;
                const Vec3 end{float(i), float(i % 3), -float(i)};
                const float d = 0.3f + 0.15f * static_cast<float>((i * 7) % 5);
                const Ease ease = i % 2 ? Ease::InOutSine : Ease::OutQuad;
                auto get = [value] { return *value; };
                auto set = [value](Vec3 v) { *value = v; };
                switch (way) {
                    case Way::Moves: Tweens::Move(p, end, d).SetEase(ease); break;
                    case Way::PlacementSetters:
                        Tweens::To([&p] { return p.Position(); }, [&p](Vec3 v) { p.SetPosition(v); }, end, d)
                            .SetEase(ease);
                        break;
                    case Way::DeclaredSetters: Tweens::To(get, set, end, d).SetEase(ease).SetWrites(value.get()); break;
                    case Way::PlainSetters: Tweens::To(get, set, end, d).SetEase(ease); break;
                }
            }
            w.Step(1);
            const Vec3 v = way == Way::Moves || way == Way::PlacementSetters ? p.Position() : *value;
            seen.push_back({std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y), std::bit_cast<uint32_t>(v.z)});
        }
        return seen;
    };
    EXPECT_EQ(play(Way::Moves), play(Way::PlacementSetters));
    EXPECT_EQ(play(Way::DeclaredSetters), play(Way::PlainSetters));
}

TEST(TweenTurns, ATurnAlreadyThereKeepsItsPlaceWhateverElseMovesIt) {
    // A turn toward where it already points writes nothing while nothing changes; each case changes
    // something in the middle, and the turn must hold its world rotation all the same.
    struct Case {
        const char* what;
        std::function<void(SceneObject& ship, SceneObject& gun)> change;
    };
    const Case cases[] = {
        {"nothing", [](SceneObject&, SceneObject&) {}},
        {"the ship turns under it", [](SceneObject& ship, SceneObject&) {
             ship.Place().SetRotation(Quat::Euler(0, 35, 0));
         }},
        {"something else turns it", [](SceneObject&, SceneObject& gun) {
             gun.Place().SetLocalRotation(Quat::Euler(20, 0, 0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w(0.05);
        SceneObject& ship = w.Create("Ship");
        SceneObject& gun = w.Create("Gun", &ship.Place());
        gun.Place().SetLocalPosition({1, 0, 0});
        const Vec3 target{1, 0, 10};
        for (const bool seen : {false, true}) {
            gun.Place().SetRotation(Quat::LookRotation(target - gun.Place().Position()));
            const Quat aim = gun.Place().Rotation();
            Tweens::LookAt(gun.Place(), target, 0.5f).SetSeenBetween(seen);
            w.Step(3);
            c.change(ship, gun);
            w.Step(1);
            EXPECT_LT(Quat::Angle(gun.Place().Rotation(), aim), 0.01f) << "held, seen " << seen;
            w.Step(10);
        }
    }
}

TEST_F(TweenPlacement, ShakeWithoutFadeKeepsItsStrength) {
    Random::Seed(11);
    Tweens::ShakeRotation(ship.Place(), 1.0f, Vec3{10, 10, 10}, 10, 0, false);
    float late = 0;
    for (int frame = 1; frame <= 20; ++frame) {
        w.runtime.Frame(0.05);
        // Frames 15 to 19 cover the last quarter. Frame 20 is left out because the rotation is
        // restored there. By the bound of the fading test a shake of 10 degrees could reach only 3
        // from frame 15 on, so more than 5 shows that it did not fade.
        if (frame >= 15 && frame < 20) late = std::max(late, Quat::Angle(ship.Place().LocalRotation(), Quat{}));
    }
    EXPECT_GT(late, 5.0f);
    EXPECT_EQ(ship.Place().LocalRotation(), Quat::Identity());
}

TEST_F(TweenPlacement, DestroyedObjectIsNeverWrittenAgainAndNeverCompletes) {
    int done = 0;
    Tweens::Move(ship.Place(), Vec3{0, 0, 10}, 1).OnComplete([&] { ++done; });
    Tweens::ShakeRotation(ship.Place(), 1, Vec3{3, 3, 3});
    w.Step(3);
    EXPECT_EQ(service.ActiveCount(), 2u);
    Destroy(ship);  // at the end of the next frame; its memory goes then
    w.Step(1);
    // The object went at the end of that frame, after the tweens had advanced, so both are still
    // counted until the following frame.
    EXPECT_EQ(service.ActiveCount(), 2u);  // ended at their next advance
    w.Step(10);
    EXPECT_EQ(service.ActiveCount(), 0u);
    EXPECT_EQ(done, 0);
}

TEST_F(TweenPlacement, CompletingATweenWhoseObjectIsGoneOnlyEndsIt) {
    SceneObject& buoy = w.Create("Buoy");
    int done = 0;
    Tween t = Tweens::Scale(buoy.Place(), 2.0f, 1).OnComplete([&] { ++done; });
    DestroyNow(buoy);  // freed at once, outside a frame
    // Completing normally writes the end value and calls the completion. With the placement freed
    // it must do neither, only retire the handle.
    t.Complete();
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(done, 0);
}


// A shake that is a step of a sequence outlives its destroyed object, and its group with it. An object made
// later where that one was (the allocator hands the same memory back) is another object: a shake starting
// on it reads the rotation its turn that writes only its ends stands at, as it would anywhere else.
TEST(TweenShakes, AShakeOnAnObjectMadeWhereADestroyedOneWasStartsFromWhereItsTurnStands) {
    auto play = [](bool elsewhere, bool& sameAddress) {
        TestWorld w(1.0 / 60.0);
        Random::Seed(3);
        SceneObject& gone = w.Create("Gone");
        const Placement* where = &gone.Place();
        Tweens::Sequence().Append(Tweens::ShakeRotation(gone.Place(), 5.0f, {10, 10, 0}));
        w.Step(3);
        DestroyNow(gone);
        w.Step(2);  // its memory is given back
        if (elsewhere) w.Create("Spacer");
        SceneObject& ship = w.Create("Ship");
        sameAddress = &ship.Place() == where;
        Tweens::Rotate(ship.Place(), {0, 90, 0}, 1.0f).SetEndsOnly();
        w.Step(30);  // half way round, not written yet
        Tweens::ShakeRotation(ship.Place(), 0.5f, {0, 0, 0});  // swings by nothing: holds the rest it reads
        w.Step(3);
        return ship.Place().Rotation();
    };
    bool reused = false, unused = false;
    const Quat there = play(false, reused), elsewhere = play(true, unused);
    if (!reused || unused) GTEST_SKIP() << "the allocator did not hand the destroyed object's memory back as expected";
    const float a[] = {there.x, there.y, there.z, there.w}, b[] = {elsewhere.x, elsewhere.y, elsewhere.z, elsewhere.w};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(std::bit_cast<uint32_t>(a[i]), std::bit_cast<uint32_t>(b[i])) << i;
    EXPECT_GT(std::fabs(elsewhere.y), 0.3f);  // the turn was under way
}

}  // namespace
}  // namespace kv::test
