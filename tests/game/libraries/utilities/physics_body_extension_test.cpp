// PhysicsBodyExtension: a new direction at the old speed, correcting directions longer than 1.

#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/physics_body.h"
#include "game/libraries/utilities/physics_body_extension.h"
#include "tests/support/test_world.h"

namespace {

using QuenlowGames::Extensions::PhysicsBodyExtension;
using kv::Vec3;

// Runs one body through a table of directions, checking both the resulting velocity and whether a
// warning was logged. A direction longer than 1 is normalized first, while a shorter one is used
// as given and so slows the body.
TEST(UtilitiesPhysicsBodyExtension, ChangeDirectionKeepsTheSpeedAndWarnsOnlyWhenTooLong) {
    struct Case {
        Vec3 direction;
        Vec3 expected;
        bool warns;
    };
    const std::vector<Case> cases = {
        {{0, 2, 0}, {0, 5, 0}, true},
        {{0, 0.5f, 0}, {0, 2.5f, 0}, false},
        {{0, 0, -1}, {0, 0, -5}, false},  // exactly 1 is not too long
        {{0, 0, 0}, {0, 0, 0}, false},
        {{6, 0, 8}, {3, 0, 4}, true},
    };
    kv::test::TestWorld w;
    auto& body = w.Create("Boat").AddComponent<kv::PhysicsBody>();
    for (const Case& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.direction);
        // Speed 5, set anew because each call overwrites it: (6, 0, 8) becomes (0.6, 0, 0.8) and
        // gives (3, 0, 4).
        body.SetVelocity({3, 4, 0});
        // A fresh capture per case starts the count at zero.
        kv::LogCapture log;
        PhysicsBodyExtension::ChangeDirection(body, tc.direction);
        EXPECT_EQ(body.Velocity(), tc.expected);
        EXPECT_EQ(log.Count(kv::LogLevel::Warning), tc.warns ? 1u : 0u);
        if (tc.warns) {
            EXPECT_EQ(log.Messages(kv::LogLevel::Warning)[0], "Direction must be normalized.");
        }
    }
}

}  // namespace
