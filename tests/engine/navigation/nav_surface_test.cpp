// Baking a water surface: the quad, the obstacle footprints cut out of it, the clearance kept from
// every edge, and the colliders that do not count.

#include <cctype>
#include <functional>
#include <stdexcept>

#include "tests/engine/navigation/nav_fixture.h"

namespace kv::test {
namespace {

using NavBakeTest = NavTest;

// Obstacles and surface are placed first and then baked, since a bake cuts out what stands there
// at that moment; the mesh is then probed through the world. The box spans x from 6 to 14 and z
// from -4 to 4, and the radius of 1.2 widens the blocked part to about 5.2 along z, which is why z
// = 4.5 is refused.
TEST_F(NavBakeTest, PlaneWithOneBoxBakesWaterAroundTheBox) {
    AddBox({10, 0, 0}, {8, 2, 8});
    NavSurface& s = AddSurface({100, 100});
    s.BakeNow();

    ASSERT_TRUE(s.IsBaked());
    EXPECT_GT(s.Mesh()->PolygonCount(), 0);
    EXPECT_EQ(World().ActiveSurface(), &s);
    // The edge of the water keeps the ships' radius too.
    EXPECT_NEAR(s.Mesh()->BoundsMin().x, -50 + kRadius, 0.31f);
    // The expected edge is 50 - 1.2 = 48.8, with slack for the rounding to cells. The probe at x =
    // 49.5 further down lies beyond it.
    EXPECT_NEAR(s.Mesh()->BoundsMax().z, 50 - kRadius, 0.31f);
    // Walkable searches only 0.05 around the point, so these checks are about the point itself and
    // not about water nearby.
    EXPECT_TRUE(Walkable({-20, 0, 0}));
    EXPECT_TRUE(Walkable({40, 0, -40}));
    EXPECT_FALSE(Walkable({10, 0, 0})) << "inside the box";
    EXPECT_FALSE(Walkable({10, 0, 4.5f})) << "within the radius of its side";
    EXPECT_FALSE(Walkable({49.5f, 0, 0})) << "within the radius of the edge";
}

TEST_F(NavBakeTest, TheMeshLiesAtTheSurfaceHeight) {
    NavSurface& s = AddSurface({40, 40}, {100, 2.5f, -50});
    s.BakeNow();
    Vec3 hit;
    // The probe is at height 0 and the water at 2.5, yet a reach of 0.1 must find it: the
    // difference in height must not count against the reach.
    ASSERT_TRUE(World().SamplePosition({100, 0, -50}, 0.1f, hit));
    EXPECT_NEAR(hit.y, 2.5f, 0.25f);
    // The surface covers x from 80 to 120 and z from -70 to -30, so the origin is far outside.
    EXPECT_FALSE(Walkable({0, 0, 0})) << "outside the surface's own area";
}

// Each obstacle's outline, measured along its own x and z axes from its centre: points just inside the
// outline grown by the radius are blocked, points just outside it are open water.
struct FootprintCase {
    const char* name;
    ColliderShape shape;
    // Only the y angle turns the axes the outline is measured along; the other angles change the
    // outline itself.
    Vec3 euler;
    Vec3 scale;
    Vec3 dims;  // box size, or (radius, height, -) for balls and capsules
    // Given after scaling and without the agent radius, which the test adds.
    float halfX, halfZ;  // the expected outline's reach along the object's heading axes
};

class NavFootprintTest : public NavTest, public ::testing::WithParamInterface<FootprintCase> {};

TEST_P(NavFootprintTest, CutsTheColliderOutlineGrownByTheRadius) {
    const FootprintCase& c = GetParam();
    const Vec3 center{8, 0, -6};
    SceneObject& o = w.Create(c.name);
    o.SetLayer(Layers::NameToLayer("Obstacle"));
    o.Place().SetPosition(center);
    o.Place().SetEulerAngles(c.euler);
    o.Place().SetLocalScale(c.scale);
    switch (c.shape) {
        case ColliderShape::Box: o.AddComponent<BoxCollider>().SetSize(c.dims); break;
        case ColliderShape::Sphere: o.AddComponent<SphereCollider>().SetRadius(c.dims.x); break;
        case ColliderShape::Capsule: {
            auto& capsule = o.AddComponent<CapsuleCollider>();
            capsule.SetRadius(c.dims.x);
            capsule.SetHeight(c.dims.y);
            break;
        }
    }
    AddSurface({100, 100}).BakeNow();

    // Leaves out the tilt: the lying capsule is rolled by 90 degrees, and applying that here would
    // turn the x axis upright instead of along the water.
    const Quat heading = Quat::AngleAxis(c.euler.y, Vec3::Up());
    const float tolerance = 0.5f;  // cells and contour simplification
    for (const Vec3 axis : {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 0, -1}}) {
        const float reach = (axis.x != 0 ? c.halfX : c.halfZ) + kRadius;
        const Vec3 dir = heading * axis;
        EXPECT_FALSE(Walkable(center + dir * (reach - tolerance))) << c.name << " along " << axis;
        EXPECT_TRUE(Walkable(center + dir * (reach + tolerance))) << c.name << " along " << axis;
    }
}

// The expected halves follow from size and scale: the scaled box is 2 wide and stretched by 3, so
// it reaches 3 along x, but only 1 along z.
INSTANTIATE_TEST_SUITE_P(
    NavShapes, NavFootprintTest,
    ::testing::Values(FootprintCase{"box", ColliderShape::Box, {}, {1, 1, 1}, {10, 2, 4}, 5, 2},
                      FootprintCase{"box turned 30", ColliderShape::Box, {0, 30, 0}, {1, 1, 1}, {10, 2, 4}, 5, 2},
                      FootprintCase{"box scaled", ColliderShape::Box, {0, -60, 0}, {3, 1, 1}, {2, 2, 2}, 3, 1},
                      FootprintCase{"ball", ColliderShape::Sphere, {}, {1, 1, 1}, {3, 0, 0}, 3, 3},
                      FootprintCase{"upright capsule", ColliderShape::Capsule, {}, {1, 1, 1}, {2, 6, 0}, 2, 2},
                      // Lying along the heading's x: its tips reach height / 2.
                      FootprintCase{"lying capsule", ColliderShape::Capsule, {0, 20, 90}, {1, 1, 1}, {1.5f, 10, 0}, 5,
                                    1.5f}),
    [](const auto& param) {
        std::string n = param.param.name;
        // GoogleTest does not accept spaces in these names, so "box turned 30" becomes
        // "box_turned_30"; names must stay distinct after this. The cast is needed because isalnum
        // is undefined for negative char values.
        for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

// Only solid colliders enabled on active objects of the obstacle layers cut the water.
TEST_F(NavBakeTest, OnlySolidEnabledActiveObstacleCollidersCount) {
    struct Case {
        const char* what;
        std::function<void(BoxCollider&)> change;
        bool cut;
    };
    // The first case changes nothing and proves that this box does cut the water; without it the
    // others could pass with a bake that ignores every collider.
    const std::vector<Case> cases = {
        {"an obstacle", [](BoxCollider&) {}, true},
        {"on the Default layer", [](BoxCollider& b) { b.Owner().SetLayer(0); }, false},
        {"a trigger", [](BoxCollider& b) { b.SetTrigger(true); }, false},
        {"a disabled collider", [](BoxCollider& b) { b.SetEnabled(false); }, false},
        {"an inactive object", [](BoxCollider& b) { b.Owner().SetActive(false); }, false},
        {"under an inactive parent",
         [this](BoxCollider& b) {
             SceneObject& parent = w.Create("Parent");
             b.Owner().Place().SetParent(&parent.Place());
             // Only the parent is switched off, so the box's own object is still set active and
             // must be left out because of what it hangs under.
             parent.SetActive(false);
         },
         false},
    };
    // One surface serves all the cases, so each bake must also replace the mesh of the one before.
    NavSurface& s = AddSurface({60, 60});
    for (const Case& c : cases) {
        BoxCollider& box = AddBox({0, 0, 0}, {6, 2, 6});
        c.change(box);
        s.BakeNow();
        EXPECT_EQ(Walkable({0, 0, 0}), !c.cut) << c.what;
        // Removed at once, or the box of the first case would still cut the water at the origin in
        // the later ones.
        DestroyNow(box.Owner());
    }
}

TEST_F(NavBakeTest, ObstacleLayersChooseWhichCollidersCount) {
    BoxCollider& rock = AddBox({-10, 0, 0}, {6, 2, 6});
    BoxCollider& buoy = AddBox({10, 0, 0}, {6, 2, 6});
    buoy.Owner().SetLayer(Layers::NameToLayer("Default"));
    NavSurface& s = AddSurface({60, 60});
    // The mask replaces the default rather than adding to it: the rock on "Obstacle" stops
    // counting while the buoy on "Default" starts to.
    s.obstacleLayers = Layers::Mask({"Default"});
    s.BakeNow();
    EXPECT_TRUE(Walkable(rock.Owner().Place().Position()));
    EXPECT_FALSE(Walkable(buoy.Owner().Place().Position()));
}

TEST_F(NavBakeTest, DefaultsToTheObstacleLayer) {
    // AddSurface sets only size and agent radius, so the mask read here is the component's own
    // default.
    NavSurface& s = AddSurface();
    EXPECT_EQ(s.obstacleLayers, Layers::Mask({"Obstacle"}));
}

TEST_F(NavBakeTest, ABakeThatLeavesNothingThrowsNamingTheSurface) {
    struct Case {
        const char* what;
        Vec2 size;
        float cellSize;
        const char* message;
    };
    // 5000 units at 0.3 a cell is about 16,667 cells along each side, which must be refused by the
    // count.
    for (const Case& c : {Case{"no area", {0, 50}, 0.3f, "size"}, Case{"no cell", {50, 50}, 0, "cellSize"},
                          Case{"millions of cells", {5000, 5000}, 0.3f, "cells across"},
                          Case{"all rock", {20, 20}, 0.3f, "nothing walkable"}}) {
        // Each case gets a world of its own, so no surface or rock carries over to the next.
        TestWorld local;
        SceneObject& rock = local.Create("Rock");
        rock.SetLayer(Layers::NameToLayer("Obstacle"));
        // At 30 by 30 the rock covers the whole 20 by 20 surface of the last case.
        rock.AddComponent<BoxCollider>().SetSize({30, 2, 30});
        SceneObject& water = local.Create("Water");
        NavSurface& s = water.AddComponent<NavSurface>();
        s.size = c.size;
        s.cellSize = c.cellSize;
        try {
            s.BakeNow();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("'Water'"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // A bake that throws must leave the surface unbaked, not holding a partial mesh.
        EXPECT_FALSE(s.IsBaked()) << c.what;
    }
}

// A surface made in code and never baked is baked when the world first needs it.
TEST_F(NavBakeTest, AnUnbakedSurfaceIsBakedWhenFirstNeeded) {
    NavSurface& s = AddSurface({40, 40});
    EXPECT_FALSE(s.IsBaked());
    // The query itself sets off the bake: nothing here calls BakeNow, and the surface was unbaked
    // one line earlier.
    EXPECT_TRUE(Walkable({0, 0, 0}));
    EXPECT_TRUE(s.IsBaked());
    EXPECT_TRUE(w.log.Contains(LogLevel::Info, {"'Water'", "main thread"}));
}

}  // namespace
}  // namespace kv::test
