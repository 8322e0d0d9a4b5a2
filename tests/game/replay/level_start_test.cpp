// --level NAME: the throwaway save holds the level position that makes the level sequence load that scene.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "game/game_session.h"
#include "game/replay/level_start.h"
#include "game/save_system/save_manager.h"
#include "tests/support/temp_assets.h"
#include "tests/support/whole_game.h"

namespace GameCore::Replay {
namespace {

TEST(LevelStart, EachWayOfNamingALevelStartsTheGameThere) {
    // The number each is shown with is the one a player meets it with in the first round: the build list
    // is Tutorial1, Tutorial2, Level29, Level30, Level01 ... Level28, and play goes Level01 to Level30.
    const struct {
        const char* name;
        const char* scene;
        int shownAs;
    } rows[] = {
        {"Tutorial2", "scenes/Tutorial2.scene.json", 2},
        {"level07", "scenes/Level07.scene.json", 9},
        {"Level10", "scenes/Level10.scene.json", 12},
        {"Level30.scene.json", "scenes/Level30.scene.json", 32},
        {"scenes/Level01.scene.json", "scenes/Level01.scene.json", 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        kv::test::WholeGame game({.seed = std::nullopt});
        WriteSaveAtLevel(game.DataFolder(), GameSession::DefaultAssetsFolder(), "build_list.json", row.name);
        GameSession& session = game.Session();
        session.Start();
        for (int frame = 0; frame < 30 && session.CurrentScenePath() != row.scene; ++frame) session.Frame(1.0 / 60);
        EXPECT_EQ(session.CurrentScenePath(), row.scene);
        EXPECT_EQ(QuenlowGames::SaveSystem::SaveManager::Data().uiLevelIndex, row.shownAs);
    }
}

TEST(LevelStart, AnUnknownNameIsRefusedListingTheLevels) {
    kv::test::TempFolder data;
    try {
        WriteSaveAtLevel(data.Path(), GameSession::DefaultAssetsFolder(), "build_list.json", "Transition");
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        const std::string m = e.what();
        EXPECT_EQ(m.rfind("--level Transition: no playable level of build_list.json has that name (Tutorial1, Tutorial2,", 0), 0u) << m;
    }
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "data.qnl"));
}

}  // namespace
}  // namespace GameCore::Replay
