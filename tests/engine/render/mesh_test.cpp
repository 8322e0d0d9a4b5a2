// Meshes: what they refuse, which way their faces point, the built-in models (every name builds, solid
// models are closed outward, the small boat and the ship differ), OBJ files and the shared library.

#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_library.h"
#include "engine/render/obj_loader.h"
#include "engine/render/procedural_meshes.h"
#include "support/temp_assets.h"

namespace kv::test {
namespace {

Vec3 FaceNormal(const Mesh& m, int t) {
    const auto& v = m.Vertices();
    const auto& i = m.Triangles();
    const Vec3 a = v[i[t * 3]], b = v[i[t * 3 + 1]], c = v[i[t * 3 + 2]];
    return Vec3::Cross(b - a, c - a);
}

Vec3 FaceCentre(const Mesh& m, int t) {
    const auto& v = m.Vertices();
    const auto& i = m.Triangles();
    return (v[i[t * 3]] + v[i[t * 3 + 1]] + v[i[t * 3 + 2]]) / 3.0f;
}

TEST(MeshTest, RefusesTrianglesOutsideItsVerticesAndCountsChanges) {
    LogCapture log;
    Mesh m("Test");
    m.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
    m.SetTriangles({0, 1, 2});
    const uint64_t before = m.Version();
    m.SetTriangles({0, 1, 3});
    EXPECT_TRUE(log.Contains(LogLevel::Error, {"Test", "3"}));
    EXPECT_EQ(m.Triangles(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m.Version(), before);
    m.SetTriangles({0, 1});
    EXPECT_EQ(m.TriangleCount(), 1);
    // Clockwise seen from above: the normal points up.
    m.RecalculateNormals();
    EXPECT_GT(m.Version(), before);
    ASSERT_EQ(m.Normals().size(), 3u);
    EXPECT_NEAR(m.Normals()[0].y, 1, 1e-6f);
}

TEST(ProceduralMeshesTest, EveryNameBuildsAMeshOfItsKind) {
    for (const std::string& name : ProceduralMeshes::Names()) {
        auto m = ProceduralMeshes::Build(name);
        ASSERT_TRUE(m) << name;
        EXPECT_GT(m->TriangleCount(), 0) << name;
        EXPECT_EQ(m->Colors().empty(), name == "water") << name;
        EXPECT_EQ(m->Surface() == MeshSurface::Water, name == "water") << name;
    }
    EXPECT_EQ(ProceduralMeshes::Build("galleon"), nullptr);
}

TEST(ProceduralMeshesTest, SolidModelsFaceOutward) {
    // Faces culled from behind must wind clockwise seen from outside, or the model shows its inside.
    for (const char* name : {"cube", "sphere", "cannon_ball"}) {
        auto m = ProceduralMeshes::Build(name);
        const Vec3 centre = (m->BoundsMin() + m->BoundsMax()) * 0.5f;
        for (int t = 0; t < m->TriangleCount(); ++t) {
            EXPECT_GT(Vec3::Dot(FaceNormal(*m, t), FaceCentre(*m, t) - centre), 0) << name << " face " << t;
        }
    }
    // The hull's bottom faces down and the deck faces up.
    for (const char* name : {"boat", "ship", "enemy_ship"}) {
        auto m = ProceduralMeshes::Build(name);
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

TEST(ProceduralMeshesTest, TheSmallBoatAndTheShipAreClearlyDifferent) {
    auto boat = ProceduralMeshes::Build("boat");
    auto ship = ProceduralMeshes::Build("ship");
    auto enemy = ProceduralMeshes::Build("enemy_ship");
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

TEST(ObjLoaderTest, ReadsFacesMirroredIntoTheEngineHandedness) {
    // A square facing up in a right-handed file: counter-clockwise seen from above.
    auto m = ObjLoader::Parse("# square\nv 0 0 0 1 0 0\nv 1 0 0\nv 1 0 -1\nv 0 0 -1\nf 1 2 3 4\n", "square.obj");
    ASSERT_EQ(m->TriangleCount(), 2);
    EXPECT_FLOAT_EQ(m->BoundsMin().x, -1);
    for (int t = 0; t < 2; ++t) EXPECT_GT(FaceNormal(*m, t).y, 0) << "face " << t;
    ASSERT_EQ(m->Colors().size(), 6u);
    EXPECT_EQ(m->Colors()[0], (Rgba{1, 0, 0, 1}));

    try {
        ObjLoader::Parse("v 0 0 0\nv 1 0 0\nf 1 2 7\n", "broken.obj");
        FAIL() << "a face with a missing vertex was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("broken.obj:3"), std::string::npos) << e.what();
    }
}

TEST(MeshLibraryTest, SharesMeshesReadsObjFilesAndReportsUnknownNamesOnce) {
    TempFolder folder;
    folder.Write("meshes/tri.obj", "v 0 0 0\nv 0 1 0\nv 1 0 0\nf 1 2 3\n");
    AssetDatabase assets(folder.Path());
    assets.MakeCurrent();
    MeshLibrary::ClearForTests();
    LogCapture log;
    EXPECT_EQ(MeshLibrary::Get("ship"), MeshLibrary::Get("ship"));
    auto tri = MeshLibrary::Get("meshes/tri.obj");
    ASSERT_TRUE(tri);
    EXPECT_EQ(tri->TriangleCount(), 1);
    EXPECT_EQ(MeshLibrary::Get("frigate"), nullptr);
    EXPECT_EQ(MeshLibrary::Get("frigate"), nullptr);
    EXPECT_EQ(MeshLibrary::Get("meshes/missing.obj"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, {"frigate", "ship"}));
    MeshLibrary::ClearForTests();
}

}  // namespace
}  // namespace kv::test
