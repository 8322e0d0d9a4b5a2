// The bot's other players in the real game: the casual one wins the first levels, plays the same way for
// the same seed and knows only what the screen shows; the idle one taps to start and then leaves the ship alone, and the first hit
// it takes is timed.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/services/publishing.h"
#include "game/ai/enemy_health.h"
#include "game/autoplay/bot.h"
#include "game/autoplay/report_lines.h"
#include "game/combat/player_health.h"
#include "game/feedback/enemy_indicator_controller.h"
#include "game/game_flow/menu_panel_manager.h"
#include "game/player/player_movement.h"
#include "tests/support/whole_game.h"

namespace GameCore::Autoplay {
namespace {

// Plays from a fresh save until `levels` levels are finished or `frames` frames have passed; `each` runs
// in every frame after the bot has fed its input and before the game runs the frame.
std::vector<LevelResult> Play(BotProfile profile, uint64_t seed, size_t levels, double maxSeconds, int frames,
                              const std::function<void(GameSession&, Bot&)>& each = {}) {
    std::vector<LevelResult> results;
    kv::test::WholeGame game({.seed = seed});
    kv::PublishingSdk::Instance().SetBackend(std::make_shared<kv::RecordingBackend>());
    GameSession& session = game.Session();
    Bot bot(session);
    bot.SetSeed(seed);
    bot.SetProfile(profile);
    bot.SetMaxSeconds(maxSeconds);
    bot.OnLevelFinished([&](const LevelResult& r) { results.push_back(r); });
    session.Start();
    for (int frame = 0; frame < frames && results.size() < levels; ++frame) {
        bot.BeforeFrame(1.0 / 60.0);
        if (each) each(session, bot);
        session.Frame(1.0 / 60.0);
    }
    return results;
}

TEST(BotPlayers, TheCasualPlayerWinsTheFirstLevelsAndRepeatsItsSeed) {
    kv::LogCapture log(true);
    const auto results = Play(BotProfile::Casual, 1, 3, 240, 60 * 60 * 8);
    ASSERT_EQ(results.size(), 3u);
    const char* scenes[] = {"scenes/Tutorial1.scene.json", "scenes/Tutorial2.scene.json", "scenes/Level01.scene.json"};
    for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(results[i].scene);
        EXPECT_EQ(results[i].scene, scenes[i]);
        EXPECT_EQ(results[i].outcome, "success");
        EXPECT_EQ(results[i].profile, BotProfile::Casual);
        EXPECT_NE(LevelEndLine(results[i]).find("\"profile\":\"casual\""), std::string::npos);
    }
    EXPECT_EQ(log.Count(kv::LogLevel::Error), 0u) << (log.Count(kv::LogLevel::Error) ? log.Messages(kv::LogLevel::Error)[0] : "");

    // The same seed plays the same game; another seed another.
    const auto again = Play(BotProfile::Casual, 1, 3, 240, 60 * 60 * 8);
    ASSERT_EQ(again.size(), results.size());
    for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(LevelEndLine(again[i]), LevelEndLine(results[i]));
    const auto other = Play(BotProfile::Casual, 2, 3, 240, 60 * 60 * 8);
    bool differs = other.size() != results.size();
    for (size_t i = 0; !differs && i < results.size(); ++i) differs = LevelEndLine(other[i]) != LevelEndLine(results[i]);
    EXPECT_TRUE(differs);
}

TEST(BotPlayers, TheCasualPlayersViewHoldsOnlyWhatIsOnTheScreenAndTheMarkersCountEveryShipOffIt) {
    int looks = 0, matched = 0, offScreen = 0;
    double lastLook = -1;
    auto check = [&](GameSession& session, Bot& bot) {
        const CasualPlayer::View* view = bot.CasualView();
        const kv::Camera* camera = kv::Camera::Main();
        // Only a view taken in this frame (none is while a panel is up or once the level is over).
        if (!view || !view->ship || !camera || view->at == lastLook) return;
        lastLook = view->at;
        const kv::Vec2 size = camera->ScreenSize();
        auto onScreen = [&](kv::Vec3 p) {
            const kv::Vec3 s = camera->WorldToScreen(p);
            return s.z > 0 && s.x >= 0 && s.x <= size.x && s.y >= 0 && s.y <= size.y;
        };
        // Well off: a marker stands for it (one ship whose middle is just past an edge shows half its hull).
        auto wellOff = [&](kv::Vec3 p) {
            const kv::Vec3 s = camera->WorldToScreen(p);
            return s.z <= 0 || s.x < -40 || s.x > size.x + 40 || s.y < -40 || s.y > size.y + 40;
        };
        int living = 0, seen = 0, far = 0;
        for (EnemyHealth* e : session.Runtime().FindAll<EnemyHealth>()) {
            if (e->IsDead()) continue;
            ++living;
            seen += onScreen(e->Place().Position());
            far += wellOff(e->Place().Position());
        }
        // Markers that touch merge into one that counts its ships.
        size_t shown = 0;
        int counted = 0;
        for (EnemyIndicatorController* m : session.Runtime().FindAll<EnemyIndicatorController>()) {
            for (size_t i = 0; i < m->TrackedCount(); ++i) {
                shown += m->MarkerCount(i) > 0;
                counted += m->MarkerCount(i);
            }
        }
        ++looks;
        offScreen += living > seen;
        for (kv::Vec3 p : view->enemies) EXPECT_TRUE(onScreen(p)) << "it knew of a ship off the screen";
        EXPECT_EQ(view->enemies.size(), static_cast<size_t>(seen));
        // The markers were placed in the last frame's update: a ship crossing the edge since may lack one.
        matched += view->markers.size() == shown && counted >= far && seen + counted <= living;
    };
    const auto results = Play(BotProfile::Casual, 3, 3, 240, 60 * 60 * 8, check);
    EXPECT_EQ(results.size(), 3u);
    EXPECT_GT(looks, 60 * 30) << "half a minute of play at least";
    EXPECT_GT(offScreen, 60) << "there were ships off the screen to find";
    EXPECT_GT(matched, looks * 97 / 100) << "the markers seen, counting every ship well off the screen";
}

TEST(BotPlayers, TheIdlePlayerTapsToStartThenLeavesTheShipAloneAndItsFirstHitIsTimed) {
    bool started = false, heldAfterStart = false, hit = false;
    kv::Vec3 startedAt{};
    double startTime = 0;
    float drift = 0;
    auto watch = [&](GameSession& session, Bot&) {
        auto* ship = session.Runtime().FindFirst<Movement::PlayerMovement>();
        if (!ship || session.Runtime().FindFirst<MenuPanelManager>() || kv::Time::TimeScale() == 0) return;
        if (!started) {
            started = true;
            startedAt = ship->Place().Position();
            startTime = kv::Time::GameTime();
        }
        heldAfterStart = heldAfterStart || session.Input().PointerHeld();
        const kv::Vec3 d = ship->Place().Position() - startedAt;
        drift = std::max(drift, std::hypot(d.x, d.z));
        // A hit five game seconds in, from nowhere: the measure is what is tested here.
        if (!hit && kv::Time::GameTime() - startTime >= 5.0) {
            ship->Owner().GetComponent<PlayerHealth>()->TakeDamage(1);
            hit = true;
        }
    };
    const auto results = Play(BotProfile::Idle, 1, 1, 12, 60 * 30, watch);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].scene, "scenes/Tutorial1.scene.json");
    EXPECT_NE(results[0].outcome, "error");
    EXPECT_EQ(results[0].profile, BotProfile::Idle);
    EXPECT_TRUE(started);
    EXPECT_FALSE(heldAfterStart) << "no finger on the screen after the start";
    EXPECT_LT(drift, 0.5f) << "the ship stayed where it started";
    EXPECT_NEAR(results[0].firstHitSeconds, 5.0, 0.1);
    char line[80];
    std::snprintf(line, sizeof line, "\"profile\":\"idle\",\"firstHitSeconds\":%.1f}", results[0].firstHitSeconds);
    EXPECT_NE(LevelEndLine(results[0]).find(line), std::string::npos) << LevelEndLine(results[0]);
    EXPECT_EQ(results[0].purchases, 0);
    LevelResult never;
    EXPECT_NE(LevelEndLine(never).find("\"firstHitSeconds\":null"), std::string::npos);
}

}  // namespace
}  // namespace GameCore::Autoplay
