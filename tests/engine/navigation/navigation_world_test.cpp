// Path queries on the world's mesh: around obstacles, and to points off the mesh.

#include "tests/engine/navigation/nav_fixture.h"

namespace kv::test {
namespace {

class NavPathTest : public NavTest {
protected:
    NavPathTest() {
        // The box is in place before the bake, so the mesh has a hole around it. Grown by the
        // agent's radius, the hole reaches 10 + kRadius from the origin, and the water ends at 50
        // - kRadius.
        AddBox({0, 0, 0}, {20, 2, 20});
        AddSurface({100, 100}).BakeNow();
    }
};

TEST_F(NavPathTest, GoesAroundTheObstacleWithoutEnteringItsFootprint) {
    // The line between these points runs through the middle of the box, so neither side offers a
    // free passage.
    const Vec3 from{-30, 0, 2}, to{30, 0, -2};
    std::vector<Vec3> corners;
    ASSERT_TRUE(World().CalculatePath(from, to, corners));

    ASSERT_GE(corners.size(), 3u) << "a straight line would cross the box";
    EXPECT_LT(Flat(corners.front(), from), 0.01f);
    EXPECT_LT(Flat(corners.back(), to), 0.01f);
    // The straight line is about 60.1 long, so this asks for over 65.1. A path touching the bare
    // box's corners would be only about 64.9; the margin of kRadius makes up the rest.
    EXPECT_GT(PathLength(corners), Flat(from, to) + 5);
    for (size_t i = 1; i < corners.size(); ++i) {
        // Corners can all lie clear of the box while a leg between them cuts it, so points along
        // each leg are checked too.
        for (float t = 0; t <= 1; t += 0.02f) {
            const Vec3 p = Vec3::Lerp(corners[i - 1], corners[i], t);
            EXPECT_GT(OutsideBox(p, {}, 10, 10), kRadius - 0.35f) << "at " << p;
        }
    }
}

TEST_F(NavPathTest, AnOpenStretchIsOneStraightLeg) {
    std::vector<Vec3> corners;
    // At z = -30 the leg passes well clear of the hole, so only the start and the end may remain
    // as corners.
    ASSERT_TRUE(World().CalculatePath({-30, 0, -30}, {30, 0, -30}, corners));
    EXPECT_EQ(corners.size(), 2u);
    EXPECT_NEAR(PathLength(corners), 60, 0.01f);
}

// A destination off the mesh snaps to the mesh's nearest point.
TEST_F(NavPathTest, ADestinationOffTheMeshEndsAtItsNearestPoint) {
    struct Case {
        const char* where;
        Vec3 to;
        Vec3 expected;
    };
    // The first point lies 1 inside the side at z = -10, so it leaves through that side and keeps
    // its x. The second is pulled back to the water's edge, and the third drops straight down.
    for (const Case& c : {Case{"inside the box", {3, 0, -9}, {3, 0, -10 - kRadius}},
                          Case{"beyond the water", {80, 0, 20}, {50 - kRadius, 0, 20}},
                          Case{"high above the water", {-20, 40, 20}, {-20, 0, 20}}}) {
        std::vector<Vec3> corners;
        ASSERT_TRUE(World().CalculatePath({-30, 0, -30}, c.to, corners)) << c.where;
        EXPECT_LT(Flat(corners.back(), c.expected), 0.4f) << c.where << ": ends at " << corners.back();
    }
}

TEST_F(NavPathTest, SamplePositionFindsTheNearestPointWithinReach) {
    Vec3 hit;
    ASSERT_TRUE(World().SamplePosition({0, 0, -10.5f}, 2, hit));
    EXPECT_NEAR(hit.z, -10 - kRadius, 0.35f);
    EXPECT_NEAR(hit.x, 0, 0.35f);
    // From z = -8 the outline at -10 - kRadius is 2 + kRadius away, just out of reach.
    EXPECT_FALSE(World().SamplePosition({0, 0, -8}, 2, hit)) << "more than 2 inside the box's grown outline";
}

TEST(NavNoSurfaceTest, QueriesWithoutAMeshFindNothing) {
    TestWorld w;
    auto& world = w.runtime.GetService<NavigationWorld>();
    // Starts with a stale point, so the check for empty shows that a failed query clears the list.
    std::vector<Vec3> corners{{1, 2, 3}};
    Vec3 hit;
    EXPECT_FALSE(world.CalculatePath({}, {10, 0, 0}, corners));
    EXPECT_TRUE(corners.empty());
    EXPECT_FALSE(world.SamplePosition({}, 100, hit));
    EXPECT_EQ(world.ActiveSurface(), nullptr);
}

// The first enabled surface is the one in use; when it goes, the next one takes over.
TEST_F(NavTest, TheFirstEnabledSurfaceIsTheOneInUse) {
    // The two waters cover x from -115 to -85 and from 85 to 115, with no overlap, so a point
    // tells which mesh is in use.
    NavSurface& west = AddSurface({30, 30}, {-100, 0, 0});
    NavSurface& east = AddSurface({30, 30}, {100, 0, 0});
    NavAgent& ship = AddAgent({-100, 0, 0});
    w.Step();
    EXPECT_EQ(World().ActiveSurface(), &west);
    EXPECT_TRUE(Walkable({-100, 0, 0}));
    EXPECT_FALSE(Walkable({100, 0, 0}));

    west.SetEnabled(false);
    // The change of surface shows at once, before any step; the agent's place is checked after
    // one.
    EXPECT_EQ(World().ActiveSurface(), &east);
    w.Step();
    // Coming from the west, the nearest point of the east mesh is its western edge: 100 - 15 = 85,
    // plus kRadius.
    EXPECT_LT(Flat(ship.Place().Position(), {100 - 15 + kRadius, 0, 0}), 0.4f) << "moved onto the other water";
    west.SetEnabled(true);
    // The order is that of enabling, not of creation: west was added first but now stands behind
    // east.
    EXPECT_EQ(World().ActiveSurface(), &east) << "enabled after the other one";
}

// A surface baked again (a rock placed in code) takes its agents along, and their paths go around it.
TEST_F(NavTest, ABakeAgainMovesAgentsOntoTheNewMeshAndPlansAgain) {
    NavSurface& s = AddSurface({100, 100});
    s.BakeNow();
    NavAgent& ship = AddAgent({-30, 0, 0});
    // Set only once: after the second bake the path has to be planned again from the destination
    // the agent kept.
    ship.SetDestination({30, 0, 0});
    w.Step();
    EXPECT_NEAR(ship.remainingDistance(), 60, 0.5f);

    AddBox({0, 0, 0}, {10, 2, 30});
    s.BakeNow();
    w.Step();
    EXPECT_TRUE(ship.hasPath());
    EXPECT_FALSE(ship.pathPending());
    // The old path was 60 long. Around a rock reaching 5 in x and 15 in z it is at least about 68,
    // so 62 tells the two apart.
    EXPECT_GT(ship.remainingDistance(), 62) << "around the new rock";
    bool touched = false;
    EXPECT_TRUE(StepUntil(
        [&] {
            // Gathered while the ship sails, since arriving alone would not show whether it cut
            // through the rock.
            touched = touched || OutsideBox(ship.Place().Position(), {}, 5, 15) < kRadius - 0.35f;
            return Flat(ship.Place().Position(), {30, 0, 0}) < 0.1f;
        },
        30));
    EXPECT_FALSE(touched);
}

}  // namespace
}  // namespace kv::test
