// The sea's bound: the player's ship sailing for a corner stops at the margin inside the edge of the
// navigation surface, and the reef is laid all round, outside the edge.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/navigation/nav_surface.h"
#include "engine/physics/layers.h"
#include "engine/physics/sphere_collider.h"
#include "game/player/sea_bound.h"
#include "tests/game/player/player_test_support.h"

namespace player_test {
namespace {

TEST(SeaBound, HoldsThePlayersShipInsideTheSea) {
    Bench b{0.02};
    b.AddShip();
    b.movement->speedingCurve = kv::Curve::Constant(1);
    b.movement->breakingCurve = kv::Curve::Constant(1);
    b.movement->SetSpeed(5);

    auto rock = kv::SceneObject::CreateDetached("Rock");
    rock->SetLayer(kv::Layers::NameToLayer("Obstacle"));
    rock->AddComponent<kv::SphereCollider>().SetRadius(1);

    kv::SceneObject& sea = b.w.Create("Sea");
    sea.Place().SetPosition({100, 0, 0});  // the bound follows the surface's object
    sea.AddComponent<kv::NavSurface>().size = {20, 20};
    auto& bound = sea.AddComponent<GameCore::Movement::SeaBound>();
    bound.margin = 2;
    bound.reefPiece = rock.get();
    bound.reefSpacing = 5;
    bound.reefOffset = 1.5f;
    b.ship->Place().SetPosition({100, 0, 0});
    b.ship->Place().SetEulerAngles({0, 45, 0});  // forward is the (+x, +z) corner

    float mostX = 0, mostZ = 0;
    for (int frame = 0; frame < 500; ++frame) {  // ten seconds toward the (+x, +z) corner
        b.handler->SetHorizontal(0);
        b.handler->SetVertical(0);
        b.handler->SetDirection({0, 0});
        b.handler->SetCurveEvaluator(1);
        b.handler->SetSpeeding(true);
        b.w.Step();
        mostX = std::max(mostX, b.ship->Place().Position().x);
        mostZ = std::max(mostZ, b.ship->Place().Position().z);
    }
    EXPECT_FLOAT_EQ(mostX, 108);
    EXPECT_FLOAT_EQ(mostZ, 8);
    EXPECT_FLOAT_EQ(b.ship->Place().Position().x, 108) << "the ship rests in the corner";

    // Round the 23-unit square at 5 units: five pieces a side, each outside the water.
    int pieces = 0;
    for (size_t i = 0; i < sea.Place().ChildCount(); ++i) {
        const kv::Placement& child = sea.Place().Child(i);
        if (!child.Owner().GetComponent<kv::SphereCollider>()) continue;
        ++pieces;
        const kv::Vec3 at = child.Position();
        EXPECT_GT(std::max(std::abs(at.x - 100), std::abs(at.z)), 10.0f) << "a reef piece on the water at " << at;
        EXPECT_LT(std::max(std::abs(at.x - 100), std::abs(at.z)), 13.5f) << "a reef piece far off at " << at;
    }
    EXPECT_EQ(pieces, 20);
}

}  // namespace
}  // namespace player_test
