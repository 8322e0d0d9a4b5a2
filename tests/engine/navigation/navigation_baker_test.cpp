// Baking at load: the scene manager's loader bakes a scene's surfaces over its built objects, so the
// mesh is there before the scene's first OnCreate, on the loader thread when loading is threaded.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/assets/asset_database.h"
#include "engine/assets/asset_error.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_surface.h"
#include "engine/navigation/navigation_baker.h"
#include "engine/navigation/navigation_types.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/layers.h"
#include "engine/scenes/scene_manager.h"
#include "tests/support/temp_assets.h"
#include "tests/support/test_world.h"

namespace kv::test {
namespace {

/// Notes, at its creation, whether the scene's surface was already baked.
class SurfaceProbe : public Component {
    KV_COMPONENT(SurfaceProbe)
public:
    static void Describe(Schema<SurfaceProbe>&) {}
    // The loader creates the component from the scene's text, so a test holds no instance to ask;
    // the statics carry the result out. They outlive a test, which is why the fixture's
    // constructor resets them.
    inline static int created = 0;
    inline static bool bakedAtCreation = false;
    void OnCreate() override {
        ++created;
        NavSurface* s = FindFirst<NavSurface>();
        // A surface that isn't found counts as not baked, so the flag is true only when the
        // surface exists and has its mesh.
        bakedAtCreation = s && s->IsBaked();
    }
};

// The parameter says whether loading is threaded; each test below runs once with each value.
class NavSceneLoadTest : public ::testing::TestWithParam<bool> {
protected:
    NavSceneLoadTest() : db(folder.Path()) {
        Layers::LoadDefaults();
        RegisterEngineTypes();
        RegisterNavigationTypes();
        // Registered before any load, because the scene text asks for the probe by its type name.
        TypeRegistry::Register<SurfaceProbe>();
        SurfaceProbe::created = 0;
        SurfaceProbe::bakedAtCreation = false;
        db.MakeCurrent();
        // The probe comes first: its OnCreate runs before the surface or the agent is enabled.
        folder.Write("scenes/Sea.scene.json", R"({"objects": [
            {"name": "Probe", "components": [{"type": "SurfaceProbe"}]},
            {"name": "Water", "position": [0, 0, 0],
             "components": [{"type": "NavSurface", "fields": {"size": [60, 60], "agentRadius": 1.2}}]},
            {"name": "Island", "layer": "Obstacle",
             "components": [{"type": "BoxCollider", "fields": {"size": [10, 2, 10]}}]},
            {"name": "Ship", "position": [-20, 0, 0],
             "components": [{"type": "NavAgent", "fields": {"speed": 8, "radius": 1.2}}]}]})");
        // A width of 0 leaves no area to bake, which makes this the scene whose load has to fail.
        folder.Write("scenes/Dry.scene.json", R"({"objects": [
            {"name": "Water", "components": [{"type": "NavSurface", "fields": {"size": [0, 60]}}]}]})");
        scenes = &w.runtime.GetService<SceneManager>();
        // The order here gives the indexes the tests load by: 0 is Sea, 1 is Dry.
        scenes->Configure(db, BuildList({"scenes/Sea.scene.json", "scenes/Dry.scene.json"}));
        scenes->SetThreaded(GetParam());
        // Installed before the recording step below is added; that step reads IsBaked and would
        // have nothing to see if it came ahead of the bake.
        NavigationBaker::Install(*scenes);
        // Runs after the bake, on the same thread.
        scenes->AddBuildStep([this](SceneBuild& build) {
            bakeThread = std::this_thread::get_id();
            for (auto& root : build.roots) {
                // Roots without a surface are skipped and leave the flag alone, so the ones after
                // Water can't clear it.
                if (auto* s = root->GetComponent<NavSurface>()) bakedInBuild = s->IsBaked();
            }
        });
    }

    // Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper, and
    // the calling test goes on to its own checks.
    template <class F>
    void StepUntil(F done) {
        ASSERT_TRUE(w.StepUntil(done)) << "the load never got there";
    }

    // The order of the members matters: db is built from the folder's path, so the folder comes
    // first, and w is destroyed before both of them.
    TempFolder folder;
    AssetDatabase db;
    TestWorld w;
    SceneManager* scenes = nullptr;
    std::thread::id bakeThread;
    bool bakedInBuild = false;
};

TEST_P(NavSceneLoadTest, TheSurfaceIsBakedBeforeTheSceneIsActivated) {
    SceneLoadHandle op = scenes->LoadSceneAsync(0);
    StepUntil([&] { return op->IsDone(); });
    ASSERT_EQ(op->Error(), "");

    EXPECT_TRUE(bakedInBuild);
    // Compares two truths: with threading the ids differ and the parameter is true, without it
    // they are equal and it is false.
    EXPECT_EQ(bakeThread != std::this_thread::get_id(), GetParam()) << "on the loader thread when threaded";
    EXPECT_EQ(SurfaceProbe::created, 1);
    EXPECT_TRUE(SurfaceProbe::bakedAtCreation);
    EXPECT_FALSE(w.log.Contains(LogLevel::Info, {"main thread"})) << "no late bake";

    // The island at the origin is cut out, and the scene's ship sails around it.
    auto& world = w.runtime.GetService<NavigationWorld>();
    Vec3 hit;
    // The island's half width of 5 grown by the agent radius of 1.2 puts the nearest water about
    // 6.2 from the origin, far beyond the reach of 0.1.
    EXPECT_FALSE(world.SamplePosition({0, 0, 0}, 0.1f, hit));
    NavAgent* ship = FindFirst<NavAgent>();
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(world.AgentCount(), 1u);
    ASSERT_TRUE(ship->SetDestination({20, 0, 0}));
    w.Step();
    // The straight line from -20 to 20 is 40 long. Around corners 6.2 out on both axes it is about
    // 42.7, so more than 40.5 left after one step shows a detour.
    EXPECT_GT(ship->remainingDistance(), 40.5f);
    // The cap of 720 steps ends the loop for a ship that never arrives, and the expectation after
    // it then fails.
    for (int i = 0; i < 60 * 12 && Vec3::Distance(ship->Place().Position(), {20, 0, 0}) > 0.2f; ++i) w.Step();
    EXPECT_LT(Vec3::Distance(ship->Place().Position(), {20, 0, 0}), 0.2f);
}

TEST_P(NavSceneLoadTest, ASurfaceThatCannotBeBakedStopsItsSceneNamingIt) {
    SceneLoadHandle op = scenes->LoadSceneAsync(1);
    // A failed load also becomes done, so the outcome has to be read from Error().
    StepUntil([&] { return op->IsDone(); });
    EXPECT_NE(op->Error().find("navigation surface 'Water'"), std::string::npos) << op->Error();
    EXPECT_TRUE(w.log.Contains(LogLevel::Error, {"scenes/Dry.scene.json", "'Water'"}));
}

TEST_P(NavSceneLoadTest, LoadingNowBakesOnTheCallingThread) {
    scenes->LoadSceneNow(0);
    EXPECT_TRUE(SurfaceProbe::bakedAtCreation);
    EXPECT_EQ(bakeThread, std::this_thread::get_id());
    // With no handle to carry the error, a failed bake reaches the caller as an exception.
    EXPECT_THROW(scenes->LoadSceneNow(1), AssetError);
}

// The generator turns the parameter into the test name's suffix, so a failure shows which way of
// loading it came from.
INSTANTIATE_TEST_SUITE_P(NavLoader, NavSceneLoadTest, ::testing::Values(true, false),
                         [](const auto& param) { return param.param ? "Threaded" : "MainThread"; });

}  // namespace
}  // namespace kv::test
