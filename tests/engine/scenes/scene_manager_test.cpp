// Asynchronous scene loading: progress held at 0.9, activation at the end of a frame, survivors.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/assets/asset_database.h"
#include "engine/core/type_registry.h"
#include "engine/scenes/scene_manager.h"
#include "tests/support/temp_assets.h"
#include "tests/support/test_world.h"

namespace kv::test {
namespace {

using Lines = std::vector<std::string>;

// Drops the steps that recur every frame, and OnStart, so the lists compared below do not depend
// on how many frames a load took.
Lines Lifecycle() { return Recorder::Without({"Update", "PhysicsStep", "OnStart"}); }

// The parameter chooses whether loading is threaded. Each TEST_P below runs once each way and must
// see the same result.
class SceneLoadTest : public ::testing::TestWithParam<bool> {
protected:
    // The database takes its path from `folder`, so `folder` must stay declared before `db`.
    // Members are destroyed in reverse, so the world goes first, while the database and the files
    // still exist.
    SceneLoadTest() : db(folder.Path()) {
        db.MakeCurrent();
        TypeRegistry::Register<Recorder>();
        folder.Write("scenes/Start.scene.json", R"({"objects": [
            {"name": "Loader", "components": [{"type": "Recorder", "fields": {"tag": "loader"}}]},
            {"name": "Old", "components": [{"type": "Recorder", "fields": {"tag": "old"}}]}]})");
        folder.Write("scenes/Level.scene.json", R"({"objects": [
            {"name": "New", "components": [{"type": "Recorder", "fields": {"tag": "new"}}]}]})");
        // Readable JSON with a wrong field: `tag` is a text in the other scenes and the number 3
        // here, so the load fails on the field's type, not on the syntax.
        folder.Write("scenes/Broken.scene.json", R"({"objects": [
            {"name": "Bad", "components": [{"type": "Recorder", "fields": {"tag": 3}}]}]})");
        scenes = &w.runtime.GetService<SceneManager>();
        // The order here gives the indices the tests load by: Start is 0, Level is 1, Broken is 2.
        scenes->Configure(db, BuildList({"scenes/Start.scene.json", "scenes/Level.scene.json",
                                         "scenes/Broken.scene.json"}));
        scenes->SetThreaded(GetParam());
    }

    template <class F>
    void StepUntil(F done) {
        ASSERT_TRUE(w.StepUntil(done)) << "the load never got there";
    }

    TempFolder folder;
    AssetDatabase db;
    TestWorld w;
    SceneManager* scenes = nullptr;
};

TEST_P(SceneLoadTest, ProgressHoldsAtNineTenthsUntilActivationIsAllowed) {
    scenes->LoadSceneNow(0);
    Scene& start = *w.runtime.Scenes().back();
    // Only Loader is marked. Old stays unmarked, so one switch of scenes shows both fates.
    start.FindRoot("Loader")->MarkSurvivesLoads();
    w.Step();
    Recorder::journal.clear();

    SceneLoadHandle op = scenes->LoadSceneAsync(1);
    // Activation is barred before the first frame is stepped, so the load cannot finish before the
    // test looks at it.
    op->SetAllowActivation(false);
    StepUntil([&] { return op->Progress() >= 0.9f; });
    // Five further frames show that 0.9 is a halt and not a value passed on the way: no scene has
    // changed and the journal is still empty.
    w.Step(5);
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(w.runtime.Scenes().back()->Path(), "scenes/Start.scene.json");
    EXPECT_EQ(Lifecycle(), Lines{});

    op->SetAllowActivation(true);
    w.Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
    // The old scene's disable steps run before the new scene's creation; the survivor is untouched.
    EXPECT_EQ(Lifecycle(),
              (Lines{"old.OnDisable", "old.OnDestroy", "new.OnCreate", "new.OnEnable"}));
    // The survivor's scene is not counted in Scenes(), so one entry is right although Loader lives
    // on. The last check finds it through SurvivorScene().
    ASSERT_EQ(w.runtime.Scenes().size(), 1u);
    EXPECT_EQ(w.runtime.Scenes()[0]->Path(), "scenes/Level.scene.json");
    EXPECT_EQ(w.runtime.Scenes()[0]->BuildIndex(), 1);
    EXPECT_EQ(&w.runtime.ActiveScene(), w.runtime.Scenes()[0].get());
    EXPECT_NE(w.runtime.SurvivorScene().FindRoot("Loader"), nullptr);
}

TEST_P(SceneLoadTest, LoadingTheSameSceneAgainReplacesIt) {
    scenes->LoadSceneNow(1);
    // The same index as the scene already loaded. One scene and one Recorder at the end show that
    // the load was neither skipped into an error nor added beside the first.
    SceneLoadHandle op = scenes->LoadSceneAsync(1);
    StepUntil([&] { return op->IsDone(); });
    EXPECT_EQ(w.runtime.Scenes().size(), 1u);
    EXPECT_EQ(w.runtime.FindAll<Recorder>().size(), 1u);
}

TEST_P(SceneLoadTest, BrokenSceneIsLoggedAndTheOldSceneStays) {
    scenes->LoadSceneNow(1);
    SceneLoadHandle op = scenes->LoadSceneAsync(2);
    // A failed load also counts as done; otherwise this wait would not end. Whether it worked has
    // to be read from Error().
    StepUntil([&] { return op->IsDone(); });
    EXPECT_TRUE(w.log.Contains(LogLevel::Error, {"scenes/Broken.scene.json", "object 'Bad'", "field 'tag'"}));
    EXPECT_NE(op->Error().find("expected a text"), std::string::npos);
    EXPECT_EQ(w.runtime.Scenes()[0]->Path(), "scenes/Level.scene.json");
    // The list has three entries, so 7 is refused by an exception at the call itself, unlike a
    // broken file, which is reported through the handle and the log.
    EXPECT_THROW(scenes->LoadSceneAsync(7), std::out_of_range);
}

INSTANTIATE_TEST_SUITE_P(Threads, SceneLoadTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "LoaderThread" : "MainThread"; });

TEST(BuildList, ReadsPathsInOrderAndReportsBrokenFiles) {
    TempFolder folder;
    AssetDatabase db(folder.Path());
    folder.Write("build_list.json", R"({"scenes": ["scenes/Transition.scene.json", "scenes/Tutorial1.scene.json"]})");
    BuildList list = BuildList::Load(db);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.PathOf(1), "scenes/Tutorial1.scene.json");
    EXPECT_EQ(list.IndexOf("scenes/Transition.scene.json"), 0);
    // Replaces the good list. The second entry is a number, and the error must name it counting
    // from zero, as scenes[1].
    folder.Write("build_list.json", R"({"scenes": ["a", 4]})");
    try {
        BuildList::Load(db);
        // Reached only when Load returns without throwing, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE();
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("build_list.json: field 'scenes[1]'"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace kv::test
