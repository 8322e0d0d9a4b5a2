// The clamper keeps world x and height within their limits and leaves z alone.

#include <gtest/gtest.h>

#include "game/player/movement_clamper.h"
#include "tests/support/test_world.h"

namespace {

using kv::Vec3;

TEST(MovementClamper, ClampsWorldXAndYAndLeavesZ) {
    struct Case {
        Vec3 from, to;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{-20, 0, 7}, {-10, 0, 7}},
        {{25, 0, -300}, {10, 0, -300}},
        {{3, -2, 1}, {3, -0.5f, 1}},
        {{3, 4, 1}, {3, 0.5f, 1}},
        {{-11, 9, 1e4f}, {-10, 0.5f, 1e4f}},
    };
    for (const Case& c : cases) {
        kv::test::TestWorld w;
        kv::SceneObject& sea = w.Create("Sea");
        sea.Place().SetPosition({5, 0, 5});  // limits are world values, also for a child
        kv::SceneObject& o = w.Create("Boat", &sea.Place());
        auto& clamp = o.AddComponent<MovementClamper>();
        clamp.xLimits = {-10, 10};
        clamp.yLimits = {-0.5f, 0.5f};
        o.Place().SetPosition(c.from);
        w.Step();
        EXPECT_EQ(o.Place().Position(), c.to) << c.from;
    }
}

}  // namespace
