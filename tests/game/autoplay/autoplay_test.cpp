// The real game, from the start-up scene, played by the bot through its input: the first levels are won.

#include <gtest/gtest.h>

#include "engine/math/random.h"
#include "engine/services/persistent_data.h"
#include "engine/services/publishing.h"
#include "game/autoplay/bot.h"
#include "game/game_flow/game_manager.h"
#include "game/game_flow/level_transition.h"
#include "game/level_system/level_manager.h"
#include "game/save_system/save_manager.h"
#include "support/temp_assets.h"

namespace GameCore::Autoplay {
namespace {

void ResetProcessState() {
    QuenlowGames::SaveSystem::SaveManager::ResetForTests();
    QuenlowGames::LevelSystem::LevelManager::ResetForTests();
    GameManager::ResetForTests();
    LevelTransition::ResetForTests();
    kv::PublishingSdk::Instance().ResetForTests();
}

TEST(Autoplay, TheBotWinsTheTutorialsAndTheFirstTwoLevels) {
    kv::test::TempFolder data;
    kv::PersistentData::SetFolder(data.Path());
    ResetProcessState();
    auto notices = std::make_shared<kv::RecordingBackend>();
    kv::PublishingSdk::Instance().SetBackend(notices);
    kv::LogCapture log(true);
    kv::Random::Seed(1);
    std::vector<LevelResult> results;
    {
        GameSessionOptions options;
        options.dataFolder = data.Path();
        options.threadedLoading = false;
        GameSession session(options);
        Bot bot(session);
        bot.SetMaxSeconds(240);
        bot.OnLevelFinished([&](const LevelResult& r) { results.push_back(r); });
        session.Start();
        for (int frame = 0; frame < 60 * 60 * 8 && results.size() < 4; ++frame) {
            bot.BeforeFrame(1.0 / 60.0);
            session.Frame(1.0 / 60.0);
        }
    }
    ASSERT_EQ(results.size(), 4u);
    const char* scenes[] = {"scenes/Tutorial1.scene.json", "scenes/Tutorial2.scene.json", "scenes/Level01.scene.json",
                            "scenes/Level02.scene.json"};
    for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(results[i].scene);
        EXPECT_EQ(results[i].scene, scenes[i]);
        EXPECT_EQ(results[i].level, static_cast<int>(i) + 1);
        EXPECT_EQ(results[i].outcome, "success");
        EXPECT_EQ(results[i].enemiesSunk, results[i].enemies);
        EXPECT_GT(results[i].enemies, 0);
        // The fights are seen: the ship fired at stands on the 540 x 960 screen nearly all the time.
        EXPECT_GT(results[i].firingSeconds, 0);
        EXPECT_GE(results[i].firingOnScreenSeconds, 0.9 * results[i].firingSeconds);
        EXPECT_GT(results[i].healthLeft, 0);
        EXPECT_LE(results[i].healthLeft, 1);
    }
    // More enemies as the levels go on.
    EXPECT_LT(results[0].enemies, results[2].enemies);
    EXPECT_LT(results[2].enemies, results[3].enemies);
    EXPECT_EQ(log.Count(kv::LogLevel::Error), 0u) << (log.Count(kv::LogLevel::Error) ? log.Messages(kv::LogLevel::Error)[0] : "");
    // The progress reached the save file: the fifth level is next.
    auto record = QuenlowGames::SaveSystem::SaveManager::Data();
    EXPECT_EQ(record.uiLevelIndex, 5);
    EXPECT_EQ(notices->entries.size(), 4u);
    ResetProcessState();
    kv::PersistentData::SetFolder({});
}

}  // namespace
}  // namespace GameCore::Autoplay
