// The forward probe: one unit ahead along the ship's heading, on the blocking layers only.

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/sphere_collider.h"
#include "game/player/player_collision.h"
#include "tests/support/test_world.h"

namespace {

using kv::Vec3;

// Places a rock near a ship with a given yaw, steps the world and reads whether the probe reports
// a hit. The rock is then moved far off and the world stepped again, so an answer that stuck after
// the first hit would fail.
TEST(PlayerCollision, HitsOnlyWhatLiesWithinOneUnitAheadOnItsLayers) {
    const int obstacle = kv::Layers::NameToLayer("Obstacle");
    const int pickup = kv::Layers::NameToLayer("Pickup");
    struct Case {
        const char* what;
        Vec3 rock;
        int layer;
        float shipYaw;
        bool hit;
    };
    // The rock is a cube 0.2 wide, so its near face lies 0.1 before its centre: at 0.8 the face is
    // 0.7 ahead and within reach, at 1.6 it is 1.5 ahead and out of it. A yaw of 90 turns forward
    // from +z to +x.
    const Case cases[] = {
        {"just ahead", {0, 0, 0.8f}, obstacle, 0, true},
        {"past the probe's reach", {0, 0, 1.6f}, obstacle, 0, false},
        {"behind", {0, 0, -0.8f}, obstacle, 0, false},
        {"ahead after turning east", {0.8f, 0, 0}, obstacle, 90, true},
        {"beside the turned heading", {0, 0, 0.8f}, obstacle, 90, false},
        {"a layer that does not block", {0, 0, 0.8f}, pickup, 0, false},
    };
    for (const Case& c : cases) {
        kv::test::TestWorld w;
        kv::SceneObject& ship = w.Create("Ship");
        ship.Place().SetEulerAngles({0, c.shipYaw, 0});
        ship.AddComponent<kv::SphereCollider>().SetRadius(0.5f);  // its own hull, which the probe starts inside
        auto& probe = ship.AddComponent<GameCore::Movement::PlayerCollision>();
        probe.layerMask = kv::LayerBits::Of(obstacle) | kv::LayerBits::Of(kv::Layers::NameToLayer("Default"));
        kv::SceneObject& rock = w.Create("Rock");
        rock.SetLayer(c.layer);
        rock.Place().SetPosition(c.rock);
        rock.AddComponent<kv::BoxCollider>().SetSize({0.2f, 0.2f, 0.2f});
        w.Step();
        EXPECT_EQ(probe.Collision(), c.hit) << c.what;
        rock.Place().SetPosition({50, 0, 50});
        w.Step();
        EXPECT_FALSE(probe.Collision()) << c.what << ": cleared once the way is free";
    }
}

}  // namespace
