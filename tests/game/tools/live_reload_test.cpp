// korvessa --watch on the real game: a copy of the shipped assets is changed under a running Level05
// (its scene, a route asset, an enemy template), broken and mended; the level is loaded again at the
// same place in the level sequence each time, and a broken file shows its error over the level, which
// plays on until the file is mended.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/scene.h"
#include "engine/navigation/nav_agent.h"
#include "engine/ui/ui_text.h"
#include "game/ai/enemy_state_machine.h"
#include "game/ai/patrol_checkpoint_data.h"
#include "game/game_session.h"
#include "game/replay/level_start.h"
#include "game/save_system/save_manager.h"
#include "game/tools/live_reload.h"
#include "tests/support/whole_game.h"

namespace GameCore::Tools {
namespace {

using json = nlohmann::ordered_json;

// These paths are relative to the assets folder, the form in which Watched() and
// CurrentScenePath() give them, so the test compares them directly and puts assets.Path() in front
// only to touch the disk.
const char* kScene = "scenes/Level05.scene.json";
const char* kRoute = "data/routes/Level05_1.asset.json";
const char* kBoat = "templates/EnemyLightBoat.template.json";

// The ordered json type keeps the keys in file order, so a file written back by Edit differs in
// the edited value and in spacing, not in the order of its fields. A file that does not parse
// throws and fails the test.
json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

// Writes the file and moves its time on, so that a change within one tick of the clock still shows.
void WriteFile(const std::filesystem::path& file, const std::string& text) {
    // The old time has to be read before the stream opens, since writing replaces it.
    const auto before = std::filesystem::exists(file) ? std::filesystem::last_write_time(file) : std::filesystem::file_time_type{};
    {
        // The inner block closes the stream before the time is looked at; text still buffered
        // would otherwise reach the disk later and could undo the time set below.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Each write leaves a later time than the one before. If a file stamped 10.0 is written again
    // within the same tick it gets 11.0, and a write at 10.3 after that finds 10.3 <= 11.0 and
    // gets 12.0.
    if (std::filesystem::last_write_time(file) <= before) {
        std::filesystem::last_write_time(file, before + std::chrono::seconds(1));
    }
}

// The write comes last, so a change that throws, as Named does for an unknown name, leaves the
// file as it was.
void Edit(const std::filesystem::path& file, const std::function<void(json&)>& change) {
    json j = ReadJson(file);
    change(j);
    WriteFile(file, j.dump(1));
}

// Returns a reference into the document, so assigning through it edits the caller's json. It looks
// at the top objects and their direct children, no deeper, and the first match in file order wins.
json& Named(json& objects, const std::string& name) {
    for (json& o : objects) {
        if (o.value("name", "") == name) return o;
        if (o.contains("children")) {
            for (json& c : o["children"]) {
                if (c.value("name", "") == name) return c;
            }
        }
    }
    throw std::runtime_error("no object " + name);
}

// Looked up anew in every check, because a reload builds the level's objects again and an earlier
// pointer would belong to the old load. Null when there is no scene or no such parent.
kv::SceneObject* Find(GameSession& session, const std::string& parent, const std::string& name) {
    const auto& scenes = session.Runtime().Scenes();
    if (scenes.empty()) return nullptr;
    kv::SceneObject* root = scenes.back()->FindRoot(parent);
    return root ? root->FindChild(name) : nullptr;
}

TEST(LiveReload, AChangedFileReloadsTheLevelABrokenOneShowsItsErrorAndAMendedOnePlaysOn) {
    kv::test::TempFolder assets;
    std::filesystem::copy(GameSession::DefaultAssetsFolder(), assets.Path(), std::filesystem::copy_options::recursive);
    kv::test::TempFolder data;
    // The save must be in the data folder before the session starts, for that is how the game
    // comes to open Level05.
    Replay::WriteSaveAtLevel(data.Path(), assets.Path(), "build_list.json", "Level05");
    kv::test::WholeGame game({.assets = assets.Path(), .dataFolder = data.Path()});
    GameSession& session = game.Session();
    session.Start();
    ASSERT_TRUE(game.RunUntil([&] { return session.CurrentScenePath() == kScene; }, 120));
    const int levelIndex = QuenlowGames::SaveSystem::SaveManager::Data().currentLevelIndex;
    // The condition never holds, so this runs to its full limit and lets the level play a little
    // before the watch begins.
    game.RunUntil([] { return false; }, 30);

    LiveReload watch(session);
    const auto watched = watch.Watched();
    for (const char* file : {kScene, kRoute, kBoat, "scenes/Level05.nav", "templates/LevelInterface.template.json"}) {
        EXPECT_NE(std::find(watched.begin(), watched.end(), file), watched.end()) << file << " is not watched";
    }
    EXPECT_EQ(std::count_if(watched.begin(), watched.end(), [](const std::string& f) { return f.find(".scene.json") != std::string::npos; }), 1)
        << "only the current scene is watched";
    // A quiet first look shows that the true results in the loop come from the steps' own changes.
    EXPECT_FALSE(watch.Check()) << "nothing changed";

    kv::SceneObject* banner = nullptr;
    // An empty result means the banner exists but is hidden, which differs from "(no banner)". The
    // good steps expect the empty one, so the banner must be there even before the first error.
    auto bannerText = [&]() -> std::string {
        for (const auto& s : {&session.Runtime().SurvivorScene()}) {
            if (kv::SceneObject* b = s->FindRoot("LiveReloadError")) {
                banner = b;
                return b->ActiveSelf() ? b->GetComponentInChildren<kv::UiText>(true)->text : "";
            }
        }
        return "(no banner)";
    };

    struct Step {
        const char* what;
        std::function<void()> change;
        std::string error;  // a part of the error expected; empty: the level loads
        std::function<void()> check;
    };
    // The steps build on each other and cannot be reordered: files are not restored between them,
    // the broken scene still expects the rock at -50 from the first step, and the last step
    // renames back what the one before it moved away.
    const Step steps[] = {
        {"the scene: a rock moved",
         [&] { Edit(assets.Path() / kScene, [](json& j) { Named(j["objects"], "Rock 1")["position"] = {-50.0, 0, -4.0}; }); },
         "",
         [&] {
             kv::SceneObject* rock = Find(session, "Obstacles", "Rock 1");
             ASSERT_NE(rock, nullptr);
             EXPECT_FLOAT_EQ(rock->Place().Position().x, -50);
         }},
        {"a route asset: the first enemy's first checkpoint moved",
         [&] { Edit(assets.Path() / kRoute, [](json& j) { j["fields"]["checkpointPositions"][0] = {-12.0, 0, -20.0}; }); },
         "",
         [&] {
             kv::SceneObject* enemy = Find(session, "Enemies", "Enemy 1");
             ASSERT_NE(enemy, nullptr);
             const auto* route = enemy->GetComponent<States::EnemyStateMachine>()->Route();
             ASSERT_NE(route, nullptr);
             EXPECT_FLOAT_EQ(route->checkpointPositions.at(0).z, -20);
         }},
        {"a template: light boats turn faster",
         [&] {
             Edit(assets.Path() / kBoat, [](json& j) {
                 for (json& c : j["root"]["components"]) {
                     if (c["type"] == "NavAgent") c["fields"]["angularSpeed"] = 215;
                 }
             });
         },
         "",
         [&] {
             kv::SceneObject* boat = Find(session, "Enemies", "Light Boat 2");
             ASSERT_NE(boat, nullptr);
             EXPECT_FLOAT_EQ(boat->GetComponent<kv::NavAgent>()->angularSpeed, 215);
         }},
        {"the scene broken: a level that is not a number",
         [&] {
             // The file stays valid JSON; only the field's type is wrong, so the error can name
             // the object and the field.
             Edit(assets.Path() / kScene, [](json& j) {
                 Named(j["objects"], "Enemy 3")["overrides"][""]["EnemyExperienceUser"]["startingLevel"] = "four";
             });
         },
         "scenes/Level05.scene.json: object 'Enemies/Enemy 3': field 'startingLevel'", [&] {
             // The level plays on as it was (the rock where the last good load put it).
             kv::SceneObject* rock = Find(session, "Obstacles", "Rock 1");
             ASSERT_NE(rock, nullptr);
             EXPECT_FLOAT_EQ(rock->Place().Position().x, -50);
         }},
        {"the scene mended and changed again",
         [&] {
             Edit(assets.Path() / kScene, [](json& j) {
                 Named(j["objects"], "Enemy 3")["overrides"][""]["EnemyExperienceUser"]["startingLevel"] = 4;
                 // The rock moves as well, from -50 to -44, so the check can tell a fresh load
                 // from the old level still playing.
                 Named(j["objects"], "Rock 1")["position"] = {-44.0, 0, -4.0};
             });
         },
         "",
         [&] {
             kv::SceneObject* rock = Find(session, "Obstacles", "Rock 1");
             ASSERT_NE(rock, nullptr);
             EXPECT_FLOAT_EQ(rock->Place().Position().x, -44);
         }},
        {"a template gone", [&] { std::filesystem::rename(assets.Path() / kBoat, assets.Path() / "boat.bak"); },
         "scenes/Level05.scene.json: templates/EnemyLightBoat.template.json: cannot read the file", nullptr},
        {"the template back", [&] { std::filesystem::rename(assets.Path() / "boat.bak", assets.Path() / kBoat); }, "", nullptr},
    };
    // Counts good loads only. Over the seven steps it goes 1, 2, 3, 3, 4, 4, 5.
    int reloads = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // True means a change was noticed, whether or not the level then loaded. The changes
        // include a file gone and one renamed back, which keeps its old write time.
        EXPECT_TRUE(watch.Check());
        if (step.error.empty()) {
            EXPECT_EQ(watch.Error(), "");
            EXPECT_EQ(watch.Reloads(), ++reloads);
            EXPECT_EQ(bannerText(), "");
        } else {
            // rfind from position 0 matches only at the start, so the error must begin with the
            // expected text and may go on after it.
            EXPECT_EQ(watch.Error().rfind(step.error, 0), 0u) << watch.Error();
            EXPECT_EQ(watch.Reloads(), reloads);
            // On screen, whole.
            EXPECT_NE(bannerText().find(watch.Error()), std::string::npos);
        }
        // The game goes on, at the same place in the level sequence.
        game.RunUntil([] { return false; }, 20);
        EXPECT_EQ(session.CurrentScenePath(), kScene);
        EXPECT_EQ(QuenlowGames::SaveSystem::SaveManager::Data().currentLevelIndex, levelIndex);
        // The last two steps have no check of their own. A failed ASSERT inside a check leaves
        // that lambda alone, and the loop goes on.
        if (step.check) step.check();
        // This holds after a failed load too: a broken file is reported once, not tried again at
        // every look.
        EXPECT_FALSE(watch.Check()) << "a second look finds nothing new";
    }
    EXPECT_NE(banner, nullptr);
}

}  // namespace
}  // namespace GameCore::Tools
