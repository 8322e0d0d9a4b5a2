// The real game, from the start-up scene, played by the bot through its input: the first levels are won.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "engine/core/time.h"
#include "engine/render/render_system.h"
#include "engine/math/random.h"
#include "engine/services/persistent_data.h"
#include "engine/services/publishing.h"
#include "game/ai/enemy_health.h"
#include "game/autoplay/bot.h"
#include "game/combat/player_health.h"
#include "game/economy/economy_manager.h"
#include "game/game_flow/menu_panel_manager.h"
#include "game/game_flow/game_manager.h"
#include "game/game_flow/level_transition.h"
#include "game/level_system/level_loader.h"
#include "game/level_system/level_manager.h"
#include "engine/ui/ui_text.h"
#include "game/save_system/save_manager.h"
#include "tests/support/drawn_frames.h"
#include "tests/support/temp_assets.h"
#include "tests/support/whole_game.h"

namespace GameCore::Autoplay {
namespace {

using kv::test::WholeGame;

TEST(Autoplay, TheBotWinsTheTutorialsAndTheFirstTwoLevels) {
    kv::LogCapture log(true);
    WholeGame game;
    auto notices = std::make_shared<kv::RecordingBackend>();
    kv::PublishingSdk::Instance().SetBackend(notices);
    std::vector<LevelResult> results;
    {
        GameSession& session = game.Session();
        Bot bot(session);
        bot.SetMaxSeconds(240);
        bot.OnLevelFinished([&](const LevelResult& r) { results.push_back(r); });
        session.Start();
        for (int frame = 0; frame < 60 * 60 * 8 && results.size() < 4; ++frame) {
            bot.BeforeFrame(1.0 / 60.0);
            session.Frame(1.0 / 60.0);
        }
    }
    game.End();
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
    // Skills are picked up on the way and used in the fights of the real levels.
    EXPECT_GT(results[2].skillsUsed + results[3].skillsUsed, 0);
    // More enemies as the levels go on.
    EXPECT_LT(results[0].enemies, results[2].enemies);
    EXPECT_LT(results[2].enemies, results[3].enemies);
    EXPECT_EQ(log.Count(kv::LogLevel::Error), 0u) << (log.Count(kv::LogLevel::Error) ? log.Messages(kv::LogLevel::Error)[0] : "");
    // The progress reached the save file: the fifth level is next.
    auto record = QuenlowGames::SaveSystem::SaveManager::Data();
    EXPECT_EQ(record.uiLevelIndex, 5);
    EXPECT_EQ(notices->entries.size(), 4u);
}

/// The levels the bot finishes in the first `levels` of the game, with its frames drawn or not.
std::vector<LevelResult> PlayLevels(BotProfile profile, bool drawn, size_t levels) {
    WholeGame game({.seed = 3});
    std::vector<LevelResult> results;
    {
        GameSession& session = game.Session();
        std::optional<kv::test::DrawnFrames> frames;
        if (drawn) frames.emplace(session.Runtime());
        Bot bot(session);
        bot.SetProfile(profile);
        bot.SetMaxSeconds(240);
        bot.OnLevelFinished([&](const LevelResult& r) { results.push_back(r); });
        session.Start();
        for (int frame = 0; frame < 60 * 60 * 12 && results.size() < levels; ++frame) {
            bot.BeforeFrame(1.0 / 60.0);
            session.Frame(1.0 / 60.0);
        }
        // A drawn game built its frames: the sea and the ships were in them.
        const auto& render = session.Runtime().GetService<kv::RenderSystem>();
        EXPECT_EQ(render.LastFrame().opaque.empty(), !drawn);
    }
    game.End();
    return results;
}

// What is computed only to be seen (cones, particle sprites, tweens' in-between values, the interface)
// is skipped headless: a game whose every frame is drawn must play the same, hit for hit.
TEST(Autoplay, AGameWhoseFramesAreDrawnPlaysAsTheHeadlessOne) {
    for (BotProfile profile : {BotProfile::Expert, BotProfile::Casual}) {
        SCOPED_TRACE(ProfileName(profile));
        const auto headless = PlayLevels(profile, false, 4);
        const auto drawn = PlayLevels(profile, true, 4);
        ASSERT_EQ(headless.size(), 4u);
        ASSERT_EQ(drawn.size(), headless.size());
        for (size_t i = 0; i < headless.size(); ++i) {
            SCOPED_TRACE(headless[i].scene);
            const LevelResult& a = headless[i];
            const LevelResult& b = drawn[i];
            EXPECT_EQ(a.scene, b.scene);
            EXPECT_EQ(a.outcome, b.outcome);
            EXPECT_EQ(a.seconds, b.seconds);
            EXPECT_EQ(a.enemiesSunk, b.enemiesSunk);
            EXPECT_EQ(a.healthLeft, b.healthLeft);
            EXPECT_EQ(a.firingSeconds, b.firingSeconds);
            EXPECT_EQ(a.firingOnScreenSeconds, b.firingOnScreenSeconds);
            EXPECT_EQ(a.coins, b.coins);
            EXPECT_EQ(a.purchases, b.purchases);
            EXPECT_EQ(a.cards, b.cards);
            EXPECT_EQ(a.skillsUsed, b.skillsUsed);
            EXPECT_EQ(a.firstHitSeconds, b.firstHitSeconds);
            EXPECT_EQ(a.playerLevel, b.playerLevel);
        }
    }
}

// The project's own scenes with one level broken: the game shows the error panel, and its button goes on.
TEST(Autoplay, ALevelThatCannotBeLoadedShowsTheErrorPanelAndTheBotReportsItAndGoesOn) {
    kv::test::TempFolder assets;
    std::filesystem::copy(GameSession::DefaultAssetsFolder(), assets.Path(), std::filesystem::copy_options::recursive);
    assets.Write("scenes/Tutorial2.scene.json",
                 R"({"objects": [{"name": "Sea", "components": [{"type": "FrameRateController", "fields": {"fps": 1}}]}]})");
    kv::LogCapture log(true);
    WholeGame game({.assets = assets.Path()});
    kv::PublishingSdk::Instance().SetBackend(std::make_shared<kv::RecordingBackend>());
    std::vector<LevelResult> results;
    {
        GameSession& session = game.Session();
        Bot bot(session);
        bot.SetMaxSeconds(240);
        bool panelSeen = false;
        bot.OnLevelFinished([&](const LevelResult& r) {
            results.push_back(r);
            if (r.outcome != "error") return;
            // What a player sees at that moment: the panel with the message, its button the one to press.
            auto* loader = session.Runtime().FindFirst<QuenlowGames::LevelSystem::LevelLoader>();
            ASSERT_NE(loader, nullptr);
            kv::SceneObject* panel = loader->Owner().FindChild("ErrorPanel");
            ASSERT_NE(panel, nullptr);
            EXPECT_TRUE(panel->ActiveInHierarchy());
            auto* text = panel->FindChild("Message")->GetComponent<kv::UiText>();
            EXPECT_NE(text->Text().find("scenes/Tutorial2.scene.json"), std::string::npos) << text->Text();
            EXPECT_NE(text->Text().find("'fps'"), std::string::npos) << text->Text();
            panelSeen = true;
        });
        session.Start();
        for (int frame = 0; frame < 60 * 60 * 4 && results.size() < 3; ++frame) {
            bot.BeforeFrame(1.0 / 60.0);
            session.Frame(1.0 / 60.0);
        }
        EXPECT_TRUE(panelSeen);
        auto* loader = session.Runtime().FindFirst<QuenlowGames::LevelSystem::LevelLoader>();
        ASSERT_NE(loader, nullptr);
        EXPECT_FALSE(loader->Owner().FindChild("ErrorPanel")->ActiveInHierarchy()) << "the button hid the panel";
    }
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].outcome, "success");
    EXPECT_EQ(results[1].scene, "scenes/Tutorial2.scene.json");
    EXPECT_EQ(results[1].level, 2);
    EXPECT_EQ(results[1].outcome, "error");
    EXPECT_NE(results[1].error.find("field 'fps'"), std::string::npos) << results[1].error;
    EXPECT_EQ(results[2].level, 3) << "the button went on to the next level of the sequence";
    EXPECT_EQ(results[2].outcome, "success");
}


// The ship and the last enemy sink together: both end panels show, the failure's on top. The bot must
// press the button a tap reaches ("Try again"), count the level lost, and play it again.
TEST(Autoplay, OnADoubleEndTheBotTakesTheFailurePanelOnTopAndReplaysTheLevel) {
    kv::LogCapture log(true);
    WholeGame game;
    kv::PublishingSdk::Instance().SetBackend(std::make_shared<kv::RecordingBackend>());
    std::vector<LevelResult> results;
    {
        GameSession& session = game.Session();
        Bot bot(session);
        bot.OnLevelFinished([&](const LevelResult& r) { results.push_back(r); });
        session.Start();
        auto frame = [&] {
            bot.BeforeFrame(1.0 / 60.0);
            session.Frame(1.0 / 60.0);
        };
        // Into the first tutorial, past its start menu.
        for (int i = 0; i < 600 && (!session.Runtime().FindFirst<PlayerHealth>() ||
                                    session.Runtime().FindFirst<MenuPanelManager>() || kv::Time::TimeScale() == 0);
             ++i) {
            frame();
        }
        ASSERT_NE(session.Runtime().FindFirst<PlayerHealth>(), nullptr);
        // Coins enough for the shops on both panels: the one under the failure panel must not draw taps.
        ASSERT_NE(session.Runtime().FindFirst<QuenlowGames::Economy::EconomyManager>(), nullptr);
        session.Runtime().FindFirst<QuenlowGames::Economy::EconomyManager>()->EarnCoins(100000);
        for (EnemyHealth* e : session.Runtime().FindAll<EnemyHealth>()) e->TakeDamage(1e6f);
        session.Runtime().FindFirst<PlayerHealth>()->TakeDamage(1e6f);
        for (int i = 0; i < 60 * 20 && results.empty(); ++i) frame();
        ASSERT_EQ(results.size(), 1u) << "the bot is stuck on the two panels";
        EXPECT_EQ(results[0].outcome, "fail");
        // The same level again, with the same number.
        for (int i = 0; i < 60 * 5 && session.Runtime().FindAll<EnemyHealth>().empty(); ++i) frame();
        for (int i = 0; i < 60; ++i) frame();
        EXPECT_EQ(session.CurrentScenePath(), "scenes/Tutorial1.scene.json");
        EXPECT_EQ(QuenlowGames::LevelSystem::LevelManager::UILevelIndex(), 1);
        bool alive = false;
        for (EnemyHealth* e : session.Runtime().FindAll<EnemyHealth>()) alive = alive || !e->IsDead();
        EXPECT_TRUE(alive) << "the level was loaded anew";
    }
}

}  // namespace
}  // namespace GameCore::Autoplay
