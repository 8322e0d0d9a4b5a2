// VectorExtensions: one component replaced or shifted, the others and the argument untouched.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/libraries/utilities/vector_extensions.h"

namespace {

using QuenlowGames::Extensions::VectorExtensions;
using kv::Vec2;
using kv::Vec3;

// Each edit returns a new vector, so callers have to use the result.
TEST(UtilitiesVectorExtensions, EachEditTouchesOneComponent) {
    struct Case {
        const char* name;
        // Holding the edits as functions of one shape lets a single loop check all of them, each
        // starting from the same v.
        std::function<Vec3(Vec3)> edit;
        Vec3 expected;
    };
    const Vec3 v{1, 2, 3};
    const std::vector<Case> cases = {
        {"SetX", [](Vec3 a) { return VectorExtensions::SetX(a, 7); }, {7, 2, 3}},
        {"AddX", [](Vec3 a) { return VectorExtensions::AddX(a, 0.5f); }, {1.5f, 2, 3}},
        {"SetY", [](Vec3 a) { return VectorExtensions::SetY(a, 5); }, {1, 5, 3}},
        {"AddY", [](Vec3 a) { return VectorExtensions::AddY(a, -4); }, {1, -2, 3}},
        {"SetZ", [](Vec3 a) { return VectorExtensions::SetZ(a, 0); }, {1, 2, 0}},
        {"AddZ", [](Vec3 a) { return VectorExtensions::AddZ(a, -1); }, {1, 2, 2}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        const Vec3 r = tc.edit(v);
        // The components are compared one by one, so a failure names the axis. Exact comparison
        // works because values such as 1.5 have no rounding in binary.
        EXPECT_EQ(r.x, tc.expected.x);
        EXPECT_EQ(r.y, tc.expected.y);
        EXPECT_EQ(r.z, tc.expected.z);
    }

    // The two-component overloads follow the same rule: adding 3 to x gives 4, setting x gives -2,
    // and y stays 2 in both.
    const Vec2 flat{1, 2};
    const Vec2 added = VectorExtensions::AddX(flat, 3);
    const Vec2 set = VectorExtensions::SetX(flat, -2);
    EXPECT_EQ(added.x, 4.0f);
    EXPECT_EQ(added.y, 2.0f);
    EXPECT_EQ(set.x, -2.0f);
    EXPECT_EQ(set.y, 2.0f);
}

}  // namespace
