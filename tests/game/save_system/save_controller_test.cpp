// The scene's save controller: it starts the save system with its authored defaults and writes the record
// whenever it ends, however it ends.

#include "game/save_system/save_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/assets/asset_database.h"
#include "game/save_system/register.h"
#include "tests/game/save_system/save_test_support.h"
#include "tests/support/test_world.h"

namespace QuenlowGames::SaveSystem::test {
namespace {

/// Spawns a controller whose defaults are in place before its creation, as a scene's would be.
SaveController& SpawnController(kv::test::TestWorld& world, const SavedData& defaults) {
    // The template stays out of the world, so the defaults can be set on it before Spawn makes the
    // object that will run.
    auto tmpl = kv::SceneObject::CreateDetached("Save Controller");
    tmpl->AddComponent<SaveController>().saveDefaults = defaults;
    // The component is looked up on the spawned object rather than on the template, because that
    // is the one whose ending the tests trigger.
    return *world.runtime.Spawn(*tmpl).GetComponent<SaveController>();
}

class SaveControllerTest : public SaveFolderTest {
protected:
    // Being a member of the derived fixture, the world is destroyed before the base's members, so
    // a controller still running at the end of a test ends while the folder object exists.
    kv::test::TestWorld world;
};

// Each ending gets a world and a folder of its own.
class SaveControllerEndingTest : public SaveFolderTest {};

TEST_F(SaveControllerEndingTest, FirstRunTakesTheDefaultsAndWritesWhenTheControllerEnds) {
    struct Ending {
        const char* what;
        // Takes both the world and the controller, since some endings act on the component or its
        // object and others on the scene or the whole runtime.
        std::function<void(kv::test::TestWorld&, SaveController&)> end;
    };
    const Ending endings[] = {
        {"disabled", [](auto&, SaveController& c) { c.SetEnabled(false); }},
        {"object deactivated", [](auto&, SaveController& c) { c.Owner().SetActive(false); }},
        {"object destroyed", [](kv::test::TestWorld& w, SaveController& c) { w.runtime.DestroyNow(c.Owner()); }},
        {"scene unloaded", [](kv::test::TestWorld& w, auto&) { w.runtime.UnloadScene(*w.scene); }},
        {"application quit", [](kv::test::TestWorld& w, auto&) { w.runtime.Shutdown(); }},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.what);
        kv::test::TempFolder fresh;
        // The folder is set before the reset and before the world is made: the save path is fixed
        // at first use, so without both steps a later round would still write into an earlier
        // round's folder.
        kv::PersistentData::SetFolder(fresh.Path());
        SaveManager::ResetForTests();
        auto w = std::make_unique<kv::test::TestWorld>();
        std::filesystem::path file = fresh.Path() / "data.qnl";

        SaveController& controller = SpawnController(*w, DefaultRecord());
        // A few frames of play show that running alone does not write the file.
        w->Step(3);
        EXPECT_EQ(SaveManager::Data(), DefaultRecord());
        EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is written before the controller ends";

        // Some endings destroy the controller, so the reference must not be used after this call.
        e.end(*w, controller);
        ASSERT_TRUE(std::filesystem::exists(file));
        std::string json = Cryptology::Base64Encryptor::Decrypt(kv::PersistentData::ReadWholeFile(file));
        EXPECT_EQ(json, Saver::ToJson(DefaultRecord()));
        // The world is torn down while this round's folder still exists.
        w.reset();
    }
    // The last round's folder is gone by now, so the setting goes back to the fixture's own.
    kv::PersistentData::SetFolder(folder.Path());
}

TEST_F(SaveControllerTest, ChangesMadeDuringPlayReachTheFileWhenTheControllerEnds) {
    SaveController& controller = SpawnController(world, DefaultRecord());
    // The default 100 coins become 140; the controller has to write the live record, not the
    // defaults it was given.
    SaveManager::Data().coins += 40;
    SaveManager::Data().playerDamage = 10.2f;
    controller.SetEnabled(false);
    SavedData expected = DefaultRecord();
    expected.coins += 40;
    expected.playerDamage = 10.2f;
    EXPECT_EQ(Saver::Load<SavedData>(SaveFile().string()), expected);
}

TEST_F(SaveControllerTest, NextControllerReadsTheFileAndLosesUnsavedChanges) {
    SaveController& first = SpawnController(world, DefaultRecord());
    SaveManager::Data().playerLevel = 4;
    first.SetEnabled(false);           // written with level 4
    SaveManager::Data().playerLevel = 5;  // never written

    // These defaults differ from the first controller's on purpose: a file exists, so they must be
    // ignored, and level 4 comes back in place of the unsaved 5.
    SpawnController(world, SampleRecord());
    SavedData expected = DefaultRecord();
    expected.playerLevel = 4;
    EXPECT_EQ(SaveManager::Data(), expected);
}

TEST_F(SaveControllerTest, DefaultsAreAuthoredInTheSceneFile) {
    // The scene names its component by text, so the type is registered before the scene is built.
    RegisterSaveSystemTypes();
    kv::test::TempFolder assets;
    assets.Write("scenes/Startup.scene.json", R"({"objects": [{"name": "Save", "components": [
        {"type": "SaveController", "fields": {"saveDefaults": {
            "playerLevel": 1, "coins": 100, "playerSpeed": 4, "playerDamage": 2.5, "playerFireRate": 1,
            "playerCritChance": 0.05, "playerHealth": 100, "uiLevelIndex": 1}}}]}]})");
    kv::AssetDatabase db(assets.Path());
    // Attaching is enough to start the controller: the record is checked without stepping the
    // world. The scene leaves out playerExp and currentLevelIndex.
    world.runtime.AttachRoots(*world.scene, db.BuildScene("scenes/Startup.scene.json"));

    // Fields the scene leaves out are 0.
    EXPECT_EQ(SaveManager::Data(), DefaultRecord());
}

}  // namespace
}  // namespace QuenlowGames::SaveSystem::test
