// A game recorded as it is played and its replay, headless: the same level lines, to where it ended. The
// recorded game is the bot's (it holds and drags the stick, presses the skill button, takes cards, shops)
// with a few more touches of a second finger and keys of a script; the replay plays none of that, only
// the file. A replay recorded before an asset changed is refused, naming the file.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/services/persistent_data.h"
#include "game/autoplay/bot.h"
#include "game/register_types.h"
#include "game/replay/replay_session.h"
#include "tests/support/game_process.h"
#include "tests/support/temp_assets.h"
#include "tests/support/whole_game.h"

namespace GameCore::Replay {
namespace {
namespace fs = std::filesystem;
using kv::test::ResetGameProcess;
using kv::test::TempFolder;

struct Recorded {
    std::vector<std::string> lines;
    std::vector<Autoplay::LevelResult> levels;
    uint64_t frames = 0, bytes = 0, headerBytes = 0;
    std::vector<SceneStart> starts;
    double seconds = 0;
};

// The bot plays `levels` levels from a fresh save while a script adds its own touches and keys.
// Without the bot, the script alone holds the screen and circles the stick for `frames` frames.
Recorded Record(const fs::path& file, const fs::path& assets, int levels, bool useBot = true, int frames = 60 * 60 * 6) {
    kv::test::WholeGame game({.assets = assets, .seed = 42});
    Recorded out;
    GameSession& session = game.Session();
    Recording rec(session, MakeHeader("test", 42, game.SessionOptions()), file);
    out.headerBytes = rec.Bytes();
    rec.OnLine([&](const std::string& l) { out.lines.push_back(l); });
    Autoplay::Bot bot(session);
    int finished = 0;
    bot.OnLevelFinished([&](const Autoplay::LevelResult&) { ++finished; });
    session.Start();
    auto& input = session.Input();
    for (int frame = 0; frame < frames && finished < levels; ++frame) {
        if (useBot) bot.BeforeFrame(1.0 / 60);
        else if (frame % 300 == 10) input.FeedPointerDown({270, 300});
        else if (frame % 300 > 10 && frame % 300 < 290) input.FeedPointerMove({270.0f + 60.0f * std::sin(frame * 0.01f), 300.0f + 60.0f * std::cos(frame * 0.01f)});
        else if (frame % 300 == 290) input.FeedPointerUp({270, 300});
        // A second finger taps and slides across the top of the screen now and then; keys go down and up.
        if (frame % 400 == 100) input.FeedTouchDown(7, {50, 900});
        if (frame % 400 == 101) input.FeedTouchMove(7, {80.5f, 890.25f});
        if (frame % 400 == 102) input.FeedTouchUp(7, {81, 890});
        if (frame % 500 == 200) input.FeedKey(32, true);
        if (frame % 500 == 210) input.FeedKey(32, false);
        // The frame steps of a window: never quite the same.
        const double dt = RoundStep(1.0 / 60 + ((frame * 7919) % 11 - 5) * 1e-4);
        session.Frame(dt);
        rec.AfterFrame();
    }
    rec.End([&](const std::string& l) { out.lines.push_back(l); });
    out.frames = rec.Frames();
    out.bytes = rec.Bytes();
    out.starts = rec.SceneStarts();
    out.seconds = rec.Seconds();
    return out;
}

std::vector<std::string> Play(const fs::path& file, const fs::path& assets, int expectStatus, std::string* error = nullptr) {
    ResetGameProcess();
    kv::Random::Seed(999);  // the replay's seed is its own
    std::vector<std::string> lines;
    std::string why;
    EXPECT_EQ(PlayHeadless(file, assets, [&](const std::string& l) { lines.push_back(l); }, why), expectStatus) << why;
    if (error) *error = why;
    return lines;
}

TEST(Replay, AScriptedGameAndItsHeadlessReplayPrintTheSameLines) {
    TempFolder dir;
    const fs::path file = dir.Path() / "game.kvr";
    kv::LogCapture log(true);
    const Recorded rec = Record(file, GameSession::DefaultAssetsFolder(), 4);
    ASSERT_GE(rec.lines.size(), 5u);
    // What the recorded game went through: a win, cards, the shop and the skill button among it.
    int successes = 0, cards = 0, purchases = 0, skills = 0;
    for (const auto& l : rec.lines) {
        const auto j = nlohmann::json::parse(l);
        if (j["event"] != "level_end") continue;
        successes += j["outcome"] == "success";
        cards += j["cards"].get<int>();
        purchases += j["purchases"].get<int>();
        skills += j["skillsUsed"].get<int>();
    }
    EXPECT_EQ(successes, 4);
    EXPECT_GT(cards, 0);
    EXPECT_GT(purchases, 0);
    EXPECT_GT(skills, 0);
    const std::vector<std::string> replayed = Play(file, GameSession::DefaultAssetsFolder(), 0);
    EXPECT_EQ(replayed, rec.lines);
    // A minute of play after the header (the asset list): well under 30 kB.
    const double minutes = static_cast<double>(rec.frames) / 3600.0;
    const double perMinute = static_cast<double>(rec.bytes - rec.headerBytes) / minutes;
    EXPECT_LT(perMinute, 30000.0) << rec.bytes << " bytes in " << minutes << " minutes";
    std::printf("replay: %llu bytes of header, %.0f bytes a minute of play\n", static_cast<unsigned long long>(rec.headerBytes), perMinute);
}

// Touches alone, with nothing of the bot's looking at the game: a win and the panel after it.
TEST(Replay, AGameOfTouchesAloneReplaysTheSame) {
    TempFolder dir;
    const fs::path file = dir.Path() / "game.kvr";
    kv::LogCapture log(true);
    const Recorded rec = Record(file, GameSession::DefaultAssetsFolder(), 1, false, 4000);
    ASSERT_FALSE(rec.lines.empty());
    const std::vector<std::string> replayed = Play(file, GameSession::DefaultAssetsFolder(), 0);
    EXPECT_EQ(replayed, rec.lines);
}

TEST(Replay, AGameKilledWhileRecordingReplaysToItsLastWholeFrame) {
    TempFolder dir;
    const fs::path file = dir.Path() / "game.kvr";
    kv::LogCapture log(true);
    Record(file, GameSession::DefaultAssetsFolder(), 1);
    // Killed: no end record, and the last frame half written.
    const auto size = fs::file_size(file);
    fs::resize_file(file, size - 7);
    const std::vector<std::string> lines = Play(file, GameSession::DefaultAssetsFolder(), 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("\"event\":\"summary\""), std::string::npos);
}

// --record-last: the whole game is kept (a replay begins at the game's start), marked to be shown from the
// start of the level that was being played the given time before the end; it replays as recorded.
TEST(Replay, TheLastMinutesAreShownFromTheStartOfTheLevelPlayedThenAndReplayTheSame) {
    TempFolder dir;
    const fs::path whole = dir.Path() / "game.kvr.recording", kept = dir.Path() / "game.kvr";
    kv::LogCapture log(true);
    const Recorded rec = Record(whole, GameSession::DefaultAssetsFolder(), 3);
    // The start-up scene, the tutorials and the next level at least.
    ASSERT_GE(rec.starts.size(), 4u);
    EXPECT_EQ(rec.starts[0].frame, 0u);
    for (size_t i = 1; i < rec.starts.size(); ++i) EXPECT_GT(rec.starts[i].frame, rec.starts[i - 1].frame);
    const SceneStart& last = rec.starts.back();
    const SceneStart& before = rec.starts[rec.starts.size() - 2];
    const struct {
        const char* what;
        double keep;
        uint64_t from;
    } rows[] = {
        {"inside the last level", (rec.seconds - last.seconds) / 2, last.frame},
        {"from just before the last level", rec.seconds - last.seconds + 0.5, before.frame},
        {"longer than the game", rec.seconds + 60, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(KeepLast(whole, kept, row.keep, rec.starts, rec.seconds), row.from);
        const kv::Replay r = kv::ReadReplay(kept);
        EXPECT_EQ(r.header.showFrom, row.from);
        EXPECT_EQ(r.frames.size(), rec.frames) << "every frame is kept";
    }
    EXPECT_EQ(kv::ReadReplay(whole).header.showFrom, 0u) << "a plain recording is shown whole";
    KeepLast(whole, kept, (rec.seconds - last.seconds) / 2, rec.starts, rec.seconds);
    EXPECT_EQ(Play(kept, GameSession::DefaultAssetsFolder(), 0), rec.lines);
}

// A game recorded on the player's own save (no --data-dir): the header holds that save even when nothing
// has named the game's data folder yet (the header is made before the game's types are registered).
TEST(Replay, AGameRecordedOnThePlayersOwnSaveHoldsThatSave) {
    TempFolder home;
    const char* was = std::getenv("XDG_DATA_HOME");
    const std::string previous = was ? was : "";
    setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
    kv::PersistentData::SetFolder({});
    kv::PersistentData::SetApplicationName("");
    fs::create_directories(home.Path() / kDataFolderName);
    const std::string save = "a save of the player's";
    { std::ofstream(home.Path() / kDataFolderName / "data.qnl", std::ios::binary) << save; }
    GameSessionOptions options;
    const kv::ReplayHeader h = MakeHeader("test", 1, options);
    if (was) setenv("XDG_DATA_HOME", previous.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    kv::PersistentData::SetFolder({});
    EXPECT_EQ(h.saveFile, save);
}

// One row a way of going wrong: the replay is refused with exit 2 and a message naming file and field.
TEST(Replay, AReplayFromOtherAssetsOrDamagedIsRefusedNamingTheFileAndTheField) {
    TempFolder dir, assets;
    fs::copy(GameSession::DefaultAssetsFolder(), assets.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path file = dir.Path() / "game.kvr";
    kv::LogCapture log(true);
    Record(file, assets.Path(), 1);
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    auto variant = [&](const std::string& name, std::string b) {
        std::ofstream(dir.Path() / name, std::ios::binary) << b;
        return dir.Path() / name;
    };
    std::string newer = bytes, flipped = bytes;
    newer[8] = 3;
    flipped[bytes.size() - 40] = static_cast<char>(flipped[bytes.size() - 40] ^ 0x55);
    const struct {
        const char* what;
        fs::path file;
        std::function<void()> change;
        std::string message;
    } rows[] = {
        {"a scene changed since", file,
         [&] {
             std::ofstream(assets.Path() / "scenes/Level01.scene.json", std::ios::app) << "\n";
         },
         ": assets: recorded on other assets than " + assets.Path().string() +
             ": scenes/Level01.scene.json differs from the one it was recorded with"},
        {"another format version", variant("newer.kvr", newer), [] {}, "newer.kvr: version: recorded in replay format 3; this game plays format 2"},
        {"a damaged frame", variant("flipped.kvr", flipped), [] {}, "flipped.kvr: "},
        {"no such file", dir.Path() / "none.kvr", [] {}, "none.kvr: file: "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        row.change();
        std::string error;
        const auto lines = Play(row.file, assets.Path(), 2, &error);
        EXPECT_TRUE(lines.empty());
        EXPECT_NE(error.find(row.message), std::string::npos) << error;
        EXPECT_EQ(error.rfind(row.file.string(), 0), 0u) << error;
    }
}

}  // namespace
}  // namespace GameCore::Replay
