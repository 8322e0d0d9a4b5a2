// Meshes: what they refuse, which way their faces point, the engine's own models (every name builds, solid
// models are closed outward), OBJ files and the shared library with registered meshes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_library.h"
#include "engine/render/obj_loader.h"
#include "engine/render/procedural_meshes.h"
#include "tests/support/mesh_faces.h"
#include "tests/support/temp_assets.h"

namespace kv::test {
namespace {

// Makes small meshes by hand, by name and from OBJ text, then looks at the triangles, normals and
// bounds that come out. Winding ties the first tests together: a face is in front when its corners
// run clockwise as seen from outside, and each way of making a mesh has to end with that order.
// The library test works on a static registry, so it clears it before use and again at the end.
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
        const bool water = name == "water" || name == "far water";
        EXPECT_EQ(m->Colors().empty(), water) << name;
        EXPECT_EQ(m->Surface() == MeshSurface::Water, water) << name;
    }
    EXPECT_EQ(ProceduralMeshes::Build("galleon"), nullptr);
    EXPECT_EQ(ProceduralMeshes::Build("ship"), nullptr) << "the game's models are the game's to register";
}

TEST(ProceduralMeshesTest, TheFarWaterLaidFourTimesAsLargeIsOpenOnlyUnderTheNearWater) {
    // The far sea is drawn at four times the scale under the near one: no face of it may lie where the
    // near sea does not (a hole in the sea), and none deep inside it (pixels shaded for nothing).
    const auto near = ProceduralMeshes::Build("water");
    const auto far = ProceduralMeshes::Build("far water");
    const float nearHalf = near->BoundsMax().x;
    EXPECT_FLOAT_EQ(far->BoundsMax().x, nearHalf) << "drawn four times as large, it reaches four times as far";
    float innerEdge = 1e9f;  // how near the centre the ring comes, in x or z, at four times its size
    for (int t = 0; t < far->TriangleCount(); ++t) {
        for (int k = 0; k < 3; ++k) {
            const Vec3 p = far->Vertices()[far->Triangles()[t * 3 + k]] * 4.0f;
            innerEdge = std::min(innerEdge, std::max(std::fabs(p.x), std::fabs(p.z)));
        }
    }
    EXPECT_LT(innerEdge, nearHalf) << "the ring's inner edge tucks under the near sea, so no gap shows";
    EXPECT_GE(innerEdge, nearHalf - 20) << "and goes no deeper under it than a rim";
    EXPECT_LT(far->TriangleCount(), near->TriangleCount());
}

TEST(ProceduralMeshesTest, SolidModelsFaceOutward) {
    // Faces culled from behind must wind clockwise seen from outside, or the model shows its inside.
    for (const char* name : {"cube", "sphere"}) {
        auto m = ProceduralMeshes::Build(name);
        // The dot product is positive when a normal points away from the middle of the bounds.
        // This proves outward faces only for shapes like these two, where the middle lies behind
        // each face; a concave model could fail it with correct winding.
        const Vec3 centre = (m->BoundsMin() + m->BoundsMax()) * 0.5f;
        for (int t = 0; t < m->TriangleCount(); ++t) {
            EXPECT_GT(Vec3::Dot(FaceNormal(*m, t), FaceCentre(*m, t) - centre), 0) << name << " face " << t;
        }
    }
}

TEST(ObjLoaderTest, ReadsFacesMirroredIntoTheEngineHandedness) {
    // A square facing up in a right-handed file: counter-clockwise seen from above.
    auto m = ObjLoader::Parse("# square\nv 0 0 0 1 0 0\nv 1 0 0\nv 1 0 -1\nv 0 0 -1\nf 1 2 3 4\n", "square.obj");
    ASSERT_EQ(m->TriangleCount(), 2);
    // Mirroring turns x = 1 into -1. The mirrored corners (0,0,0), (-1,0,0), (-1,0,-1) still run
    // counter-clockwise seen from above, so the faces below point up only if the corner order is
    // reversed as well.
    EXPECT_FLOAT_EQ(m->BoundsMin().x, -1);
    for (int t = 0; t < 2; ++t) EXPECT_GT(FaceNormal(*m, t).y, 0) << "face " << t;
    // The square becomes two triangles with three corners of their own each, so four file vertices
    // give six colours.
    ASSERT_EQ(m->Colors().size(), 6u);
    EXPECT_EQ(m->Colors()[0], (Rgba{1, 0, 0, 1}));

    try {
        // The face asks for vertex 7 of 2 and stands on the third line of the text, which is the
        // number the message must carry after the file name.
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
    int builds = 0;
    // The builder keeps a reference to the local count, so it must be gone from the library before
    // this test returns; the last line sees to that.
    MeshLibrary::Register("ship", [&builds] {
        ++builds;
        return ProceduralMeshes::Build("cube");
    });
    LogCapture log;
    EXPECT_EQ(MeshLibrary::Get("ship"), MeshLibrary::Get("ship"));
    EXPECT_EQ(builds, 1) << "made once, on first use";
    auto tri = MeshLibrary::Get("meshes/tri.obj");
    ASSERT_TRUE(tri);
    EXPECT_EQ(tri->TriangleCount(), 1);
    EXPECT_EQ(MeshLibrary::Get("frigate"), nullptr);
    EXPECT_EQ(MeshLibrary::Get("frigate"), nullptr);
    EXPECT_EQ(MeshLibrary::Get("meshes/missing.obj"), nullptr);
    // Three failed lookups give two errors: the second request for "frigate" is silent, and the
    // missing file adds its own.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, {"frigate", "ship", "cube"}));
    MeshLibrary::ClearForTests();
}

}  // namespace
}  // namespace kv::test
