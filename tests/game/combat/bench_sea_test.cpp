// The demo's and the render benchmark's sea keeps every ship afloat, so the picture holds steady however
// long it is measured.

#include <gtest/gtest.h>

#include "engine/services/persistent_data.h"
#include "engine/services/publishing.h"
#include "game/ai/enemy_health.h"
#include "game/combat/player_health.h"
#include "game/game_flow/game_manager.h"
#include "game/game_flow/level_transition.h"
#include "game/game_flow/menu_panel_manager.h"
#include "game/game_session.h"
#include "game/level_system/level_manager.h"
#include "game/save_system/save_manager.h"
#include "tests/support/whole_game.h"

namespace GameCore {
namespace {

TEST(BenchSea, NoShipSinksInFiveMinutesOfTheFight) {
    kv::test::WholeGame game({.buildList = "bench/build_list.json", .seed = std::nullopt});
    GameSession& session = game.Session();
    session.Start();
    kv::InputSystem& input = session.Input();
    input.FeedPointerDown({270, 480});  // the start menu waits for a touch, as in the demo
    // One frame runs with the finger down, between the press and the release.
    session.Frame(1.0 / 60.0);
    input.FeedPointerUp({270, 480});
    kv::Runtime& runtime = session.Runtime();
    const size_t enemies = runtime.FindAll<EnemyHealth>().size();
    // This count is the measure for the whole run, and the lower bound keeps an empty sea from
    // passing.
    ASSERT_GE(enemies, 10u);
    int hits = 0;
    runtime.FindFirst<PlayerHealth>()->onDamageTaken.Subscribe([&] { ++hits; });
    // 300 seconds of 60 frames make 18,000 frames; the ships are checked once a second.
    for (int second = 1; second <= 300; ++second) {
        for (int frame = 0; frame < 60; ++frame) session.Frame(1.0 / 60.0);
        const PlayerHealth* player = runtime.FindFirst<PlayerHealth>();
        ASSERT_NE(player, nullptr) << "at " << second << " s";
        ASSERT_GT(player->CurrentHealth(), 0) << "the player sank at " << second << " s";
        const auto fleet = runtime.FindAll<EnemyHealth>();
        // The count catches a ship taken out of the scene, the health check below one that sank
        // but is still there.
        ASSERT_EQ(fleet.size(), enemies) << "at " << second << " s";
        for (const EnemyHealth* e : fleet) ASSERT_GT(e->CurrentHealth(), 0) << "an enemy sank at " << second << " s";
    }
    // More than 100 hits in 300 seconds is over one every three seconds, so the ships do not stay
    // afloat merely because nobody fires.
    EXPECT_GT(hits, 100) << "the fleet fights the player all along";
}

}  // namespace
}  // namespace GameCore
