#pragma once
// The whole game in this test's process, started as a new process starts it: the process-wide state
// reset, a data folder of its own (the persistent folder pointed at it), the random numbers seeded, and
// scenes built on the main thread unless asked otherwise, so that a seed repeats its run. When it goes,
// the game is torn down (OnQuit and OnDisable run, the save is written) and the process state reset again.
//
//   kv::test::WholeGame game;              // or WholeGame game({.seed = 42, .threadedLoading = true});
//   Bot bot(game.Session());
//   game.Session().Start();
//   game.RunUntil([&] { return done; }, 60 * 60);

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/math/random.h"
#include "engine/services/persistent_data.h"
#include "game/game_session.h"
#include "tests/support/game_process.h"
#include "tests/support/temp_assets.h"

namespace kv::test {

struct WholeGameOptions {
    std::filesystem::path assets{};  // the project's own when empty
    std::string buildList = "build_list.json";
    std::filesystem::path dataFolder{};  // a fresh temporary folder when empty
    std::optional<uint64_t> seed = 1;  // none: the generator is left as it is
    bool threadedLoading = false;      // the desktop game's way; runs then differ in their frame timing
};

class WholeGame {
public:
    explicit WholeGame(WholeGameOptions options = {}) {
        if (options.dataFolder.empty()) options.dataFolder = ownData_.emplace().Path();
        dataFolder_ = options.dataFolder;
        kv::PersistentData::SetFolder(dataFolder_);
        ResetGameProcess();
        if (options.seed) kv::Random::Seed(*options.seed);
        sessionOptions_.assets = options.assets;
        sessionOptions_.buildList = options.buildList;
        sessionOptions_.dataFolder = dataFolder_;
        sessionOptions_.threadedLoading = options.threadedLoading;
        session_ = std::make_unique<GameCore::GameSession>(sessionOptions_);
    }
    ~WholeGame() {
        End();
        ResetGameProcess();
        kv::PersistentData::SetFolder({});
    }
    WholeGame(const WholeGame&) = delete;
    WholeGame& operator=(const WholeGame&) = delete;

    /// Fails after End.
    GameCore::GameSession& Session() { return *session_; }
    const std::filesystem::path& DataFolder() const { return dataFolder_; }
    /// What the session was made with (a replay's header records it).
    const GameCore::GameSessionOptions& SessionOptions() const { return sessionOptions_; }

    /// Frames of `dt` until `done()` holds (checked before each) or `maxFrames` have run; whether it held.
    template <class Done>
    bool RunUntil(Done done, int maxFrames, double dt = 1.0 / 60.0) {
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (done()) return true;
            session_->Frame(dt);
        }
        return done();
    }

    /// Tears the game down as a closing window does (the save is written); the process state stays for
    /// the test to read.
    void End() { session_.reset(); }

private:
    std::optional<TempFolder> ownData_;
    std::filesystem::path dataFolder_;
    GameCore::GameSessionOptions sessionOptions_;
    std::unique_ptr<GameCore::GameSession> session_;
};

}  // namespace kv::test
