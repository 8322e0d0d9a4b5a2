// Navigation baked ahead and stored beside the scene: a load reads it when it fits the scene, and bakes
// afresh with a warning when it is stale, missing or damaged, never using a mesh that does not fit.

#include <gtest/gtest.h>
#include <recastnavigation/DetourNavMesh.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/engine_types.h"
#include "engine/navigation/nav_bake_store.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_surface.h"
#include "engine/navigation/navigation_baker.h"
#include "engine/physics/layers.h"
#include "tests/support/temp_assets.h"

namespace kv {
namespace {

// Exercises stored navigation from start to end on a small scene in a temporary folder: a bake is
// written beside the scene, the scene or the stored file is then changed, and a load is compared
// byte for byte with a fresh bake. The fixture keeps the folder, the asset database over it and
// the objects last built, and its helpers all work from the scene file as it is at the moment of
// the call. Damage comes in two kinds: edits to the finished file, and edits to a tile before it
// is written, which leave the checksum right so that the checks behind it are reached.
std::string Scene(const std::string& rockPosition = "[10, 0, 5]", const std::string& size = "[60, 40]") {
    // Both arguments are pasted in as JSON text, so they must be complete arrays. The surface
    // stays the first object because the tests find it with roots.front().
    return R"({"objects": [
        {"name": "Sea", "components": [{"type": "NavSurface", "fields": {"size": )" + size + R"(, "cellSize": 0.5}}]},
        {"name": "Rock", "layer": "Obstacle", "position": )" + rockPosition + R"(, "rotation": [0, 30, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [8, 2, 6]}}]}]})";
}

// The members are public because the case tables hold lambdas that receive the fixture by
// reference and use its folder and file from outside.
class NavBakeStoreTest : public ::testing::Test {
public:
    NavBakeStoreTest() : db(folder.Path()) {
        // The scene names the layer "Obstacle" and component types by string, so layers and types
        // are registered before anything builds it.
        Layers::LoadDefaults();
        RegisterEngineTypes();
        db.MakeCurrent();
        folder.Write("scenes/Sea.scene.json", Scene());
    }

    // Builds the scene from its file and returns bare pointers to objects that `built` owns. The
    // next call replaces `built` and destroys those objects, so pointers and mesh references taken
    // from an earlier call must not be used after it.
    std::vector<SceneObject*> Roots() {
        built = db.BuildScene("scenes/Sea.scene.json");
        std::vector<SceneObject*> roots;
        for (auto& r : built) roots.push_back(r.get());
        return roots;
    }
    std::filesystem::path NavFile() const { return folder.Path() / "scenes/Sea.nav"; }
    // Stores the bake of the scene as it is now. Editing the scene file afterwards is what makes
    // the stored mesh stale.
    void StoreBake() { NavBakeStore::Write(NavFile(), NavBakeStore::BakeForStore(Roots())); }

    /// Loads the scene as a level load does; returns the surface's mesh data.
    std::vector<unsigned char> Load() {
        auto roots = Roots();
        NavBakeStore::LoadOrBake(roots, "scenes/Sea.scene.json", NavFile());
        const NavSurface* surface = roots.front()->GetComponent<NavSurface>();
        EXPECT_TRUE(surface->IsBaked());
        // The bytes are returned as a vector of their own, so they outlive the objects. That lets
        // a test write EXPECT_EQ(Load(), FreshBake()), where either call may run first and each
        // rebuilds the scene.
        return NavigationBaker::TileData(*surface->Mesh());
    }

    /// What a fresh bake of the scene as it is now gives.
    std::vector<unsigned char> FreshBake() { return NavBakeStore::BakeForStore(Roots()).front().data; }

    // Declared before `db`, whose constructor takes its path. Destruction runs in reverse: the
    // scene objects go first, then the database, then the folder.
    test::TempFolder folder;
    AssetDatabase db;
    std::vector<std::unique_ptr<SceneObject>> built;
};

TEST_F(NavBakeStoreTest, AFittingStoredMeshIsReadAsItWasBaked) {
    StoreBake();
    // Capturing starts after the bake is stored, so only what the load logs is counted.
    LogCapture log;
    const auto loaded = Load();
    // A load that baked again would give the same bytes, so the absence of a warning is what shows
    // that the stored file was used.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    EXPECT_EQ(loaded, FreshBake());
    EXPECT_EQ(NavBakeStore::Compare(Roots(), NavBakeStore::Read(NavFile())).front().kind, NavBakeState::Fresh);

    // The mesh read back answers as the baked one: same polygons, same bounds, same nearest points.
    auto roots = Roots();
    NavBakeStore::LoadOrBake(roots, "scenes/Sea.scene.json", NavFile());
    const NavMesh& stored = *roots.front()->GetComponent<NavSurface>()->Mesh();
    // Baked from the same roots rather than through FreshBake(), which would rebuild the scene and
    // destroy the object that `stored` refers into.
    const auto baked = NavigationBaker::Bake(NavigationBaker::InputOf(*roots.front()->GetComponent<NavSurface>(), roots));
    EXPECT_EQ(stored.PolygonCount(), baked->PolygonCount());
    EXPECT_EQ(stored.VertexCount(), baked->VertexCount());
    EXPECT_EQ(stored.BoundsMin(), baked->BoundsMin());
    EXPECT_EQ(stored.BoundsMax(), baked->BoundsMax());
    Vec3 a, b;
    // The point is the rock's centre, under an obstacle 8 by 6, so both meshes have to search
    // outwards for the nearest water, and the answers must agree exactly.
    ASSERT_TRUE(stored.SamplePosition({10, 0, 5}, 20, a));
    ASSERT_TRUE(baked->SamplePosition({10, 0, 5}, 20, b));
    EXPECT_EQ(a, b);
}

TEST_F(NavBakeStoreTest, AStaleMissingOrDamagedMeshIsBakedAtLoadWithAWarning) {
    struct Case {
        const char* what;
        std::function<void(NavBakeStoreTest&)> spoil;
        NavBakeState::Kind state;  // as the checker sees it afterwards (damaged files throw instead)
        const char* warning;
    };
    // Reads the whole file, closes it, applies the edit and writes it back truncated, so a string
    // made shorter gives a shorter file. The unnamed output stream is flushed and closed at the
    // end of its statement, before the load reads the file.
    const auto editBytes = [](NavBakeStoreTest& t, const std::function<void(std::string&)>& edit) {
        std::ifstream in(t.NavFile(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        edit(bytes);
        std::ofstream(t.NavFile(), std::ios::binary | std::ios::trunc) << bytes;
    };
    // The first two cases change the scene and leave the file alone, the third deletes the file,
    // and the rest edit its bytes. Flipping with XOR by a nonzero value changes the byte whatever
    // it held.
    const std::vector<Case> cases = {
        {"an obstacle moved", [](NavBakeStoreTest& t) { t.folder.Write("scenes/Sea.scene.json", Scene("[-12, 0, 5]")); },
         NavBakeState::Stale, "stale"},
        {"the surface resized", [](NavBakeStoreTest& t) { t.folder.Write("scenes/Sea.scene.json", Scene("[10, 0, 5]", "[70, 40]")); },
         NavBakeState::Stale, "stale"},
        {"the file removed", [](NavBakeStoreTest& t) { std::filesystem::remove(t.NavFile()); }, NavBakeState::Missing,
         "no stored"},
        {"a byte of the mesh flipped", [&](NavBakeStoreTest& t) { editBytes(t, [](std::string& b) { b[b.size() - 9] ^= 0x5a; }); },
         NavBakeState::Missing, "checksum"},
        {"the file cut short", [&](NavBakeStoreTest& t) { editBytes(t, [](std::string& b) { b.resize(b.size() / 2); }); },
         NavBakeState::Missing, "ends inside"},
        {"not a navigation file", [&](NavBakeStoreTest& t) { editBytes(t, [](std::string& b) { b[0] = 'X'; }); },
         NavBakeState::Missing, "not a navigation file"},
    };
    for (const Case& c : cases) {
        // Scene and stored file are both put back first, since the case before may have changed
        // either one.
        folder.Write("scenes/Sea.scene.json", Scene());
        StoreBake();
        c.spoil(*this);
        LogCapture log;
        const auto loaded = Load();
        // FreshBake() sees the spoiled scene, so a stale mesh with the rock still in its old place
        // would differ here.
        EXPECT_EQ(loaded, FreshBake()) << c.what << ": the load used a mesh that does not fit the scene";
        EXPECT_TRUE(log.Contains(LogLevel::Warning, {c.warning})) << c.what;
        // Two wordings pass: one naming the scene and the baking tool, the other naming the file
        // and saying that the level bakes.
        EXPECT_TRUE(log.Contains(LogLevel::Warning, {"scenes/Sea", "korvessa-navbake"}) ||
                    log.Contains(LogLevel::Warning, {"Sea.nav", "baking"}))
            << c.what << ": the warning should name the scene and the way out";
        // Where Read throws, Compare is never reached and the expected state goes unchecked; the
        // error must then at least name the file.
        try {
            EXPECT_EQ(NavBakeStore::Compare(Roots(), NavBakeStore::Read(NavFile())).front().kind, c.state) << c.what;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Sea.nav"), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// Where each array of a tile starts, as Detour lays them out one after the other.
struct TileArrays {
    // Keeps a reference to the caller's bytes and works out byte offsets from the counts in the
    // header. The order is header, vertices, polygons, links, detail meshes, detail vertices,
    // detail triangles, bounding-volume nodes; links and detail vertices are only stepped over.
    explicit TileArrays(std::vector<unsigned char>& d) : data(d) {
        std::memcpy(&header, d.data(), sizeof header);
        // Rounds up to a multiple of 4, as Detour pads each array: 5 becomes 8, while 8 stays 8.
        const auto a4 = [](size_t n) { return (n + 3) & ~size_t{3}; };
        verts = a4(sizeof(dtMeshHeader));
        // A vertex is three floats, 12 bytes, so 5 vertices put the polygons 60 bytes further on.
        polys = verts + a4(12 * header.vertCount);
        details = polys + a4(sizeof(dtPoly) * header.polyCount) + a4(sizeof(dtLink) * header.maxLinkCount);
        detailTris = details + a4(sizeof(dtPolyDetail) * header.detailMeshCount) + a4(12 * header.detailVertCount);
        nodes = detailTris + a4(4 * header.detailTriCount);
    }
    // Copies a T out of the bytes at offset `at`, lets `edit` change it and copies it back, which
    // avoids relying on the buffer's alignment. The offset is not checked, so it must leave room
    // for a whole T.
    template <class T>
    void Edit(size_t at, const std::function<void(T&)>& edit) {
        T v;
        std::memcpy(&v, data.data() + at, sizeof v);
        edit(v);
        std::memcpy(data.data() + at, &v, sizeof v);
    }
    // The first bounding-volume node that is a leaf (or, with `leaf` false, an escape).
    size_t Node(bool leaf) const {
        for (int i = 0; i < header.bvNodeCount; ++i) {
            dtBVNode n;
            std::memcpy(&n, data.data() + nodes + i * sizeof n, sizeof n);
            // A node with i of 0 or more is a leaf holding a polygon index; a negative i tells how
            // many nodes to skip when the box is missed.
            if ((n.i >= 0) == leaf) return nodes + i * sizeof n;
        }
        // Marks the test failed but does not stop it, so an offset still has to be returned.
        ADD_FAILURE() << "the bake has no such node";
        return nodes;
    }
    std::vector<unsigned char>& data;
    // A copy taken before any damage. Editing the header through Edit at offset 0 changes the
    // bytes but not this copy or the offsets.
    dtMeshHeader header;
    size_t verts, polys, details, detailTris, nodes;
};

// A tile whose checksum and fingerprint are right but whose indices point outside its own arrays crashed
// the first query on it; each is refused naming the file, and the level bakes instead.
TEST_F(NavBakeStoreTest, ATileWithAnIndexOutsideItsArraysIsRefusedAndTheLevelBakes) {
    // Some cases sit exactly on the limit. Detour stores a neighbour as its index plus one, with 0
    // for none, so in a tile of 6 polygons 6 is the last valid value and 7 is refused; a leaf's
    // index counts from 0, so there 6 is already too far.
    const struct {
        const char* what;
        std::function<void(TileArrays&)> spoil;
        const char* problem;
    } cases[] = {
        {"a corner beyond the vertices", [](TileArrays& t) { t.Edit<dtPoly>(t.polys, [&](dtPoly& p) { p.verts[1] = static_cast<unsigned short>(t.header.vertCount + 7); }); },
         "polygon 0: corner 1 is vertex"},
        {"a polygon of 200 corners", [](TileArrays& t) { t.Edit<dtPoly>(t.polys, [](dtPoly& p) { p.vertCount = 200; }); }, "polygon 0: 200 corners"},
        {"a polygon of 2 corners", [](TileArrays& t) { t.Edit<dtPoly>(t.polys, [](dtPoly& p) { p.vertCount = 2; }); }, "polygon 0: 2 corners"},
        {"a neighbour beyond the polygons", [](TileArrays& t) { t.Edit<dtPoly>(t.polys, [&](dtPoly& p) { p.neis[0] = static_cast<unsigned short>(t.header.polyCount + 1); }); },
         "polygon 0: neighbour"},
        {"an off-mesh polygon", [](TileArrays& t) { t.Edit<dtPoly>(t.polys, [](dtPoly& p) { p.setType(DT_POLYTYPE_OFFMESH_CONNECTION); }); },
         "not a ground polygon"},
        {"detail triangles beyond the array", [](TileArrays& t) { t.Edit<dtPolyDetail>(t.details, [&](dtPolyDetail& d) { d.triBase = static_cast<unsigned>(t.header.detailTriCount); }); },
         "detail mesh 0: triangles beyond the array"},
        {"detail vertices beyond the array", [](TileArrays& t) { t.Edit<dtPolyDetail>(t.details, [](dtPolyDetail& d) { d.vertBase = 1u << 30; d.vertCount = 3; }); },
         "detail mesh 0: vertices beyond the array"},
        {"a detail triangle's corner out of range", [](TileArrays& t) { t.Edit<unsigned char>(t.detailTris, [](unsigned char& c) { c = 250; }); },
         "detail mesh 0: a triangle corner out of range"},
        {"a bounding-volume leaf beyond the polygons", [](TileArrays& t) { t.Edit<dtBVNode>(t.Node(true), [&](dtBVNode& n) { n.i = t.header.polyCount; }); },
         "bounding-volume node"},
        {"a bounding-volume escape past the end", [](TileArrays& t) { t.Edit<dtBVNode>(t.Node(false), [](dtBVNode& n) { n.i = -1000000; }); },
         "skips past the last node"},
        {"a vertex that is not a number", [](TileArrays& t) { t.Edit<float>(t.verts, [](float& v) { v = NAN; }); }, "not a number"},
        // Found by fuzzing: Detour's squared distances to it overflow, so it finds no nearest edge.
        {"a vertex a world away", [](TileArrays& t) { t.Edit<float>(t.verts + 4, [](float& v) { v = 3e30f; }); }, "not a number within a million"},
        {"a polygon without an outline", [](TileArrays& t) {
             dtPolyDetail d;
             std::memcpy(&d, t.data.data() + t.details, sizeof d);
             // Clears the fourth byte of each of the polygon's detail triangles, where Detour
             // flags the edges lying on the outline. With triBase 0 and triCount 2, the bytes at 3
             // and 7 past detailTris become 0.
             for (unsigned k = 0; k < d.triCount; ++k) t.Edit<unsigned char>(t.detailTris + 4 * (d.triBase + k) + 3, [](unsigned char& f) { f = 0; });
         },
         "detail mesh 0: no triangle edge on the polygon's outline"},
        {"a bounding-volume scale of 0", [](TileArrays& t) { t.Edit<dtMeshHeader>(0, [](dtMeshHeader& h) { h.bvQuantFactor = 0; }); },
         "bounding-volume scale"},
        {"an off-mesh base past the polygons", [](TileArrays& t) { t.Edit<dtMeshHeader>(0, [](dtMeshHeader& h) { h.offMeshBase = 0; }); },
         "off-mesh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("scenes/Sea.scene.json", Scene());
        auto stored = NavBakeStore::BakeForStore(Roots());
        // Edits made through `tile` land in `stored` itself, so both the file written below and
        // the direct call at the end get the damaged bytes.
        TileArrays tile(stored.front().data);
        c.spoil(tile);
        NavBakeStore::Write(NavFile(), stored);  // a right checksum, the same fingerprint

        try {
            NavBakeStore::Read(NavFile());
            ADD_FAILURE() << "read a damaged tile";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Sea.nav"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
        }
        LogCapture log;
        EXPECT_EQ(Load(), FreshBake());
        EXPECT_TRUE(log.Contains(LogLevel::Warning, {"Sea.nav", c.problem, "baking"}));
        // The same bytes handed straight to the mesh builder must be refused too, without the file
        // reader in between.
        EXPECT_THROW(NavigationBaker::FromTileData(stored.front().data), std::runtime_error);
    }
}

// A folder or a FIFO in the file's place is refused at once, naming the file, and the level bakes.
TEST_F(NavBakeStoreTest, AFolderOrAFifoInPlaceOfTheFileIsRefusedNamingIt) {
    const struct {
        const char* what;
        // Opening a FIFO for reading normally blocks until something opens it for writing, so a
        // reader that opened the path without looking at its kind would hang here instead of
        // failing.
        std::function<void(const std::filesystem::path&)> make;
        const char* problem;
    } cases[] = {
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directories(p / "inside"); }, "is a folder"},
        {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left; the folder is not empty, so a plain remove would
        // fail on it. On the first round there is nothing to delete, which is no error.
        std::filesystem::remove_all(NavFile());
        c.make(NavFile());
        EXPECT_THROW(NavBakeStore::Read(NavFile()), std::runtime_error);
        LogCapture log;
        EXPECT_EQ(Load(), FreshBake());
        EXPECT_TRUE(log.Contains(LogLevel::Warning, {NavFile().string(), c.problem})) << c.what;
    }
}

// The whole ".scene.json" ending is swapped for ".nav"; any other name keeps its ending and gets
// ".nav" added. Only paths are computed, so no files are set up.
TEST(NavBakeStoreFile, SitsBesideItsScene) {
    EXPECT_EQ(NavBakeStore::FileFor("scenes/Level01.scene.json"), std::filesystem::path("scenes/Level01.nav"));
    EXPECT_EQ(NavBakeStore::FileFor("scenes/odd.json"), std::filesystem::path("scenes/odd.json.nav"));
}

}  // namespace
}  // namespace kv
