// Navigation baked ahead and stored beside the scene: a load reads it when it fits the scene, and bakes
// afresh with a warning when it is stale, missing or damaged, never using a mesh that does not fit.

#include <gtest/gtest.h>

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

std::string Scene(const std::string& rockPosition = "[10, 0, 5]", const std::string& size = "[60, 40]") {
    return R"({"objects": [
        {"name": "Sea", "components": [{"type": "NavSurface", "fields": {"size": )" + size + R"(, "cellSize": 0.5}}]},
        {"name": "Rock", "layer": "Obstacle", "position": )" + rockPosition + R"(, "rotation": [0, 30, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [8, 2, 6]}}]}]})";
}

class NavBakeStoreTest : public ::testing::Test {
public:
    NavBakeStoreTest() : db(folder.Path()) {
        Layers::LoadDefaults();
        RegisterEngineTypes();
        db.MakeCurrent();
        folder.Write("scenes/Sea.scene.json", Scene());
    }

    std::vector<SceneObject*> Roots() {
        built = db.BuildScene("scenes/Sea.scene.json");
        std::vector<SceneObject*> roots;
        for (auto& r : built) roots.push_back(r.get());
        return roots;
    }
    std::filesystem::path NavFile() const { return folder.Path() / "scenes/Sea.nav"; }
    void StoreBake() { NavBakeStore::Write(NavFile(), NavBakeStore::BakeForStore(Roots())); }

    /// Loads the scene as a level load does; returns the surface's mesh data.
    std::vector<unsigned char> Load() {
        auto roots = Roots();
        NavBakeStore::LoadOrBake(roots, "scenes/Sea.scene.json", NavFile());
        const NavSurface* surface = roots.front()->GetComponent<NavSurface>();
        EXPECT_TRUE(surface->IsBaked());
        return NavigationBaker::TileData(*surface->Mesh());
    }

    /// What a fresh bake of the scene as it is now gives.
    std::vector<unsigned char> FreshBake() { return NavBakeStore::BakeForStore(Roots()).front().data; }

    test::TempFolder folder;
    AssetDatabase db;
    std::vector<std::unique_ptr<SceneObject>> built;
};

TEST_F(NavBakeStoreTest, AFittingStoredMeshIsReadAsItWasBaked) {
    StoreBake();
    LogCapture log;
    const auto loaded = Load();
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    EXPECT_EQ(loaded, FreshBake());
    EXPECT_EQ(NavBakeStore::Compare(Roots(), NavBakeStore::Read(NavFile())).front().kind, NavBakeState::Fresh);

    // The mesh read back answers as the baked one: same polygons, same bounds, same nearest points.
    auto roots = Roots();
    NavBakeStore::LoadOrBake(roots, "scenes/Sea.scene.json", NavFile());
    const NavMesh& stored = *roots.front()->GetComponent<NavSurface>()->Mesh();
    const auto baked = NavigationBaker::Bake(NavigationBaker::InputOf(*roots.front()->GetComponent<NavSurface>(), roots));
    EXPECT_EQ(stored.PolygonCount(), baked->PolygonCount());
    EXPECT_EQ(stored.VertexCount(), baked->VertexCount());
    EXPECT_EQ(stored.BoundsMin(), baked->BoundsMin());
    EXPECT_EQ(stored.BoundsMax(), baked->BoundsMax());
    Vec3 a, b;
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
    const auto editBytes = [](NavBakeStoreTest& t, const std::function<void(std::string&)>& edit) {
        std::ifstream in(t.NavFile(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        edit(bytes);
        std::ofstream(t.NavFile(), std::ios::binary | std::ios::trunc) << bytes;
    };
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
        folder.Write("scenes/Sea.scene.json", Scene());
        StoreBake();
        c.spoil(*this);
        LogCapture log;
        const auto loaded = Load();
        EXPECT_EQ(loaded, FreshBake()) << c.what << ": the load used a mesh that does not fit the scene";
        EXPECT_TRUE(log.Contains(LogLevel::Warning, {c.warning})) << c.what;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, {"scenes/Sea", "korvessa-navbake"}) ||
                    log.Contains(LogLevel::Warning, {"Sea.nav", "baking"}))
            << c.what << ": the warning should name the scene and the way out";
        try {
            EXPECT_EQ(NavBakeStore::Compare(Roots(), NavBakeStore::Read(NavFile())).front().kind, c.state) << c.what;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Sea.nav"), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(NavBakeStoreFile, SitsBesideItsScene) {
    EXPECT_EQ(NavBakeStore::FileFor("scenes/Level01.scene.json"), std::filesystem::path("scenes/Level01.nav"));
    EXPECT_EQ(NavBakeStore::FileFor("scenes/odd.json"), std::filesystem::path("scenes/odd.json.nav"));
}

}  // namespace
}  // namespace kv
