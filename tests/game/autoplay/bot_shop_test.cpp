// The bot on the end panels and the level-up panel: it buys what it can afford, cheapest first, before
// pressing the panel's button, or nothing with shopping off; cards are taken either way.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/math/random.h"
#include "engine/services/persistent_data.h"
#include "engine/services/publishing.h"
#include "game/autoplay/bot.h"
#include "game/game_flow/game_manager.h"
#include "game/game_flow/level_transition.h"
#include "game/game_flow/menu_panel_manager.h"
#include "game/level_system/level_manager.h"
#include "game/progression/level_requirement.h"
#include "game/progression/player_experience_user.h"
#include "game/save_system/save_manager.h"
#include "game/save_system/saver.h"
#include "tests/support/whole_game.h"

namespace GameCore::Autoplay {
namespace {

using QuenlowGames::SaveSystem::SavedData;
using QuenlowGames::SaveSystem::SaveManager;

struct Played {
    std::vector<LevelResult> results;
    SavedData record;  // as the game left it
};

/// Three levels from a save with 1000 coins; in each, once play has begun, the ship gains a level (as
/// from a box), so the upgrade panel opens in every level whatever the fights were like.
Played Play(bool shopping) {
    kv::test::WholeGame game;
    kv::PublishingSdk::Instance().SetBackend(std::make_shared<kv::RecordingBackend>());
    QuenlowGames::SaveSystem::Saver::Save(SavedData(1, 0, 1000, 5, 10, 1, 10, 100, 1, 0),
                                          (game.DataFolder() / "data.qnl").string());
    std::vector<LevelResult> results;
    {
        GameSession& session = game.Session();
        Bot bot(session);
        bot.SetShopping(shopping);
        bot.SetSeed(1);
        bot.OnLevelFinished([&](const LevelResult& r) { results.push_back(r); });
        session.Start();
        std::string levelledIn;
        for (int frame = 0; frame < 60 * 60 * 5 && results.size() < 3; ++frame) {
            bot.BeforeFrame(1.0 / 60.0);
            session.Frame(1.0 / 60.0);
            auto* xp = session.Runtime().FindFirst<PlayerExperienceUser>();
            const std::string scene = session.CurrentScenePath();
            if (xp && scene != levelledIn && !session.Runtime().FindFirst<MenuPanelManager>()) {
                levelledIn = scene;
                xp->Gain(xp->GetLevelRequirement()->ExperienceRequired().at(static_cast<size_t>(xp->Level() - 1)));
            }
        }
    }
    game.End();
    return {results, SaveManager::Data()};
}

TEST(AutoplayShop, TheBotBuysCheapestFirstOrNothingAndTakesCardsEitherWay) {
    kv::LogCapture log(true);
    for (bool shopping : {true, false}) {
        SCOPED_TRACE(shopping ? "shopping" : "--no-shop");
        const auto [results, record] = Play(shopping);
        ASSERT_EQ(results.size(), 3u);
        int purchases = 0;
        for (const auto& r : results) {
            EXPECT_EQ(r.outcome, "success") << r.scene;
            EXPECT_GE(r.cards, 1) << r.scene << ": the level-up panel paused the game until a card was taken";
            purchases += r.purchases;
        }
        EXPECT_EQ(record.coins, results.back().coins) << "the last level's balance is what was saved";
        if (shopping) {
            // Each button at least once on the first panel, the balance well spent.
            EXPECT_GE(results[0].purchases, 3);
            EXPECT_LT(results[0].coins, 500);
            EXPECT_GT(record.playerDamage, 10);
            EXPECT_GT(record.playerHealth, 100);
            EXPECT_GT(record.playerSpeed, 5);
        } else {
            EXPECT_EQ(purchases, 0);
            EXPECT_GT(results.back().coins, 1000);
            EXPECT_EQ(record.playerHealth >= 100, true) << "cards may raise it; nothing lowers it";
        }
    }
    EXPECT_EQ(log.Count(kv::LogLevel::Error), 0u) << (log.Count(kv::LogLevel::Error) ? log.Messages(kv::LogLevel::Error)[0] : "");
}

}  // namespace
}  // namespace GameCore::Autoplay
