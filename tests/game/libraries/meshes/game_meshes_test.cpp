// The game's models: every name builds once registered, solid models are closed outward, the small boat
// and the ship differ.

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/mesh.h"
#include "engine/render/mesh_library.h"
#include "game/libraries/meshes/game_meshes.h"
#include "tests/support/mesh_faces.h"

namespace GameCore {
namespace {

using kv::Mesh;
using kv::Vec3;
using kv::test::FaceCentre;
using kv::test::FaceNormal;

std::shared_ptr<const Mesh> Build(const std::string& name) {
    RegisterGameMeshes();
    return kv::MeshLibrary::Get(name);
}

TEST(GameMeshes, EveryNameBuildsAMeshOfItsKind) {
    for (const std::string& name : GameMeshNames()) {
        auto m = Build(name);
        ASSERT_TRUE(m) << name;
        EXPECT_GT(m->TriangleCount(), 0) << name;
        EXPECT_FALSE(m->Colors().empty()) << name;
        EXPECT_NE(m->Surface(), kv::MeshSurface::Water) << name;
    }
    EXPECT_EQ(Build("galleon"), nullptr);
}

TEST(GameMeshes, SolidModelsFaceOutward) {
    // Faces culled from behind must wind clockwise seen from outside, or the model shows its inside.
    for (const char* name : {"cannon_ball"}) {
        auto m = Build(name);
        const Vec3 centre = (m->BoundsMin() + m->BoundsMax()) * 0.5f;
        for (int t = 0; t < m->TriangleCount(); ++t) {
            EXPECT_GT(Vec3::Dot(FaceNormal(*m, t), FaceCentre(*m, t) - centre), 0) << name << " face " << t;
        }
    }
    // The hull's bottom faces down and the deck faces up.
    for (const char* name : {"boat", "ship", "enemy_ship", "enemy_light_boat", "enemy_heavy_ship", "enemy_flagship"}) {
        auto m = Build(name);
        int down = 0, up = 0;
        for (int t = 0; t < m->TriangleCount(); ++t) {
            const Vec3 n = FaceNormal(*m, t).Normalized();
            const Vec3 c = FaceCentre(*m, t);
            if (c.y < -0.1f && n.y < -0.3f) ++down;
            if (c.y < -0.1f && n.y > 0.3f) ++up;
        }
        EXPECT_GT(down, 0) << name;
        EXPECT_EQ(up, 0) << name << ": a face under the waterline points up, so it is wound inside out";
    }
}

TEST(GameMeshes, TheSmallBoatAndTheShipAreClearlyDifferent) {
    auto boat = Build("boat");
    auto ship = Build("ship");
    auto enemy = Build("enemy_ship");
    const float boatLength = boat->BoundsMax().z - boat->BoundsMin().z;
    const float shipLength = ship->BoundsMax().z - ship->BoundsMin().z;
    EXPECT_LT(boatLength, shipLength * 0.65f);
    EXPECT_LT(boat->BoundsMax().y, ship->BoundsMax().y * 0.7f) << "the boat's one mast is lower";
    // Both float: the keel under the waterline, the deck above it.
    for (const auto& m : {boat, ship}) {
        EXPECT_LT(m->BoundsMin().y, -0.1f);
        EXPECT_GT(m->BoundsMax().y, 1.0f);
    }
    // Sails are accent faces; the ship carries four of them on two masts, the boat one.
    auto accentTriangles = [](const Mesh& m) {
        int n = 0;
        for (int t = 0; t < m.TriangleCount(); ++t) n += m.Accents()[m.Triangles()[t * 3]] > 0.5f ? 1 : 0;
        return n;
    };
    EXPECT_EQ(accentTriangles(*ship), 4 * accentTriangles(*boat));
    // The enemy's sails are dark red in the mesh itself.
    const auto& c = enemy->Colors();
    bool redSail = false;
    for (size_t i = 0; i < c.size(); ++i) {
        if (enemy->Accents()[i] > 0.5f && c[i].r > 0.4f && c[i].g < 0.2f && c[i].b < 0.2f) redSail = true;
    }
    EXPECT_TRUE(redSail);
}


// The enemy kinds read apart on the water by size and by the colour of their sails.
TEST(GameMeshes, EnemyKindsDifferInSizeAndSailColour) {
    struct Kind {
        const char* name;
        float minLength, maxLength;
        kv::Rgba sail;  // the mean colour of the accent faces
    };
    const Kind kinds[] = {
        {"enemy_light_boat", 3.0f, 4.2f, {0.98f, 0.78f, 0.16f, 1}},
        {"enemy_ship", 4.5f, 5.5f, {0.58f, 0.1f, 0.1f, 1}},
        {"enemy_heavy_ship", 7.0f, 9.0f, {0.36f, 0.3f, 0.52f, 1}},
        {"enemy_flagship", 9.0f, 11.5f, {0.72f, 0.08f, 0.12f, 1}},
    };
    float lastHeight = 0;
    for (const Kind& k : kinds) {
        auto m = Build(k.name);
        ASSERT_TRUE(m) << k.name;
        const float length = m->BoundsMax().z - m->BoundsMin().z;
        EXPECT_GE(length, k.minLength) << k.name;
        EXPECT_LE(length, k.maxLength) << k.name;
        EXPECT_GT(m->BoundsMax().y, lastHeight) << k.name << " stands taller than the kind before it";
        lastHeight = m->BoundsMax().y;
        kv::Rgba sum{0, 0, 0, 0};
        int n = 0;
        for (size_t i = 0; i < m->Colors().size(); ++i) {
            if (m->Accents()[i] < 0.5f) continue;
            sum = {sum.r + m->Colors()[i].r, sum.g + m->Colors()[i].g, sum.b + m->Colors()[i].b, 1};
            ++n;
        }
        ASSERT_GT(n, 0) << k.name;
        EXPECT_NEAR(sum.r / n, k.sail.r, 0.08f) << k.name;
        EXPECT_NEAR(sum.g / n, k.sail.g, 0.08f) << k.name;
        EXPECT_NEAR(sum.b / n, k.sail.b, 0.08f) << k.name;
    }
}

}  // namespace
}  // namespace GameCore
