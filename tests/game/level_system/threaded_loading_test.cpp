// The game as the desktop plays it: level scenes built on the scene loader's thread while the frames go
// on, then activated on the main thread. Every other whole-game test builds scenes on the main thread,
// so that a seed repeats its run; this one would fail if loading on the worker thread broke.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/publishing.h"
#include "game/autoplay/bot.h"
#include "game/combat/player_health.h"
#include "tests/support/whole_game.h"

namespace GameCore {
namespace {

TEST(ThreadedLoading, TheBotWinsTheFirstLevelAndTheNextIsBuiltOnTheLoaderThreadAndPlayed) {
    kv::LogCapture log(true);
    kv::test::WholeGame game({.threadedLoading = true});
    kv::PublishingSdk::Instance().SetBackend(std::make_shared<kv::RecordingBackend>());
    GameSession& session = game.Session();

    // Where each scene was built: the build steps run where the scene's files are read and its objects made.
    std::mutex mutex;
    std::vector<std::pair<std::string, std::thread::id>> builds;
    session.Scenes().AddBuildStep([&](kv::SceneBuild& b) {
        std::lock_guard<std::mutex> lock(mutex);
        builds.emplace_back(b.path, std::this_thread::get_id());
    });
    std::vector<Autoplay::LevelResult> results;
    Autoplay::Bot bot(session);
    bot.SetMaxSeconds(240);
    bot.OnLevelFinished([&](const Autoplay::LevelResult& r) { results.push_back(r); });
    session.Start();

    // Until the second level is being played: its ship is there and has sailed a while. The loader runs
    // beside the frames, so the bound is in real time (a hung loader fails here, not by hanging the test).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int framesInSecond = 0;
    while (framesInSecond < 120 && std::chrono::steady_clock::now() < deadline) {
        bot.BeforeFrame(1.0 / 60.0);
        session.Frame(1.0 / 60.0);
        if (session.Scenes().PendingCount() > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (!results.empty() && session.CurrentScenePath() == "scenes/Tutorial2.scene.json" &&
            session.Runtime().FindFirst<PlayerHealth>()) {
            ++framesInSecond;
        }
    }
    ASSERT_FALSE(results.empty()) << "the first level never ended";
    EXPECT_EQ(results[0].scene, "scenes/Tutorial1.scene.json");
    EXPECT_EQ(results[0].outcome, "success");
    EXPECT_EQ(results[0].enemiesSunk, results[0].enemies);
    EXPECT_EQ(framesInSecond, 120) << "the second level was not loaded and played; now at " << session.CurrentScenePath();

    std::lock_guard<std::mutex> lock(mutex);
    const std::thread::id mainThread = std::this_thread::get_id();
    for (const char* scene : {"scenes/Tutorial1.scene.json", "scenes/Tutorial2.scene.json"}) {
        SCOPED_TRACE(scene);
        bool built = false;
        for (const auto& [path, thread] : builds) {
            if (path != scene) continue;
            built = true;
            EXPECT_NE(thread, mainThread) << "built on the main thread, not the loader's";
        }
        EXPECT_TRUE(built);
    }
    EXPECT_EQ(log.Count(kv::LogLevel::Error), 0u) << (log.Count(kv::LogLevel::Error) ? log.Messages(kv::LogLevel::Error)[0] : "");
}

}  // namespace
}  // namespace GameCore
