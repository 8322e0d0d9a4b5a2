// korvessa-autoplay: runs the real game headless from the start-up scene with a bot player and prints one
// JSON line per finished level, then a summary line.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/command_line/command_line.h"
#include "engine/core/log.h"
#include "engine/services/persistent_data.h"
#include "engine/math/random.h"
#include "engine/platform/render_driver.h"
#include "game/autoplay/balance_run.h"
#include "game/autoplay/bot.h"
#include "game/autoplay/report_lines.h"
#include "game/level_system/level_manager.h"
#include "game/save_system/save_manager.h"
#include "game/game_session.h"
#include "game/replay/replay_session.h"

namespace {

// Filled in by ParseOptions; the initial values are what a run uses when an option is not given.
// An empty path or string stands for "not given", and main tests it that way to choose between a
// replay, a report and an ordinary bot run.
struct Options {
    std::filesystem::path assets;
    std::string buildList = "build_list.json";
    std::filesystem::path dataDir;
    int levels = 1;
    double maxSeconds = 180;
    uint64_t seed = 1;
    // Every frame advances the game by exactly this much, however long it took to compute, so
    // results do not depend on the machine's speed.
    double fixedDt = 1.0 / 60.0;
    bool quiet = false;
    bool trace = false;
    bool noShop = false;
    bool render = false;
    std::filesystem::path screenshots;
    double screenshotEvery = 5;
    std::filesystem::path report;  // the balance report's folder
    int seeds = 10;
    int jobs = 0;  // the report's runs at a time; 0: one per core
    int firstLevel = 1, lastLevel = 0;  // the report's levels, counted after the tutorials; 0: the last
    std::filesystem::path keepSaves;  // a copy of the save file as each new level begins
    int stopAtLevel = 0;              // end once this level number has begun, before playing it
    int giveUpAfter = 0;              // end when the same level has been lost this many times in a row
    // Stays empty when not given, rather than holding "expert", so that ParseOptions can tell a
    // named player from the default and refuse it together with --idle.
    std::string bot;                  // "expert" (the default), "casual"; with --report also "both"
    bool idle = false;
    std::filesystem::path replay;     // play this recording instead of the bot
};

// The options and their help; nullopt when the program is to stop at once with the exit code in `exitCode`.
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    CommandLine::Parser p("korvessa-autoplay",
                          "Plays the real game headless from its start-up scene with the bot, printing one JSON line per "
                          "finished level and a summary line.");
    p.App().footer(
        "With --report DIR it plays every level after the tutorials N times (--seeds, default 10) with each player\n"
        "(--bot, default both), each from the record that its own play-through had on reaching it, and the idle\n"
        "player beside the first, N runs at a time (--jobs, default one per core), and writes DIR/report.json and\n"
        "DIR/report.svg. The casual player plays as an ordinary person on a phone would: late, unsteady, from what\n"
        "is on the screen; the idle one taps to start and then leaves the ship alone.");
    p.Path("--assets", o.assets, "DIR", "the assets folder (default: the project's)");
    p.Text("--build-list", o.buildList, "FILE", "the build list, relative to the assets folder");
    p.Path("--data-dir", o.dataDir, "DIR", "the save file's folder, kept afterwards (default: a temporary one, removed)")
        ->default_str("temporary");
    p.Whole("--levels", o.levels, 1, 100000, "stop once N levels are finished");
    p.Seconds("--max-seconds", o.maxSeconds, {0, 86400, true}, "restart a level that takes longer than this game time");
    p.Whole("--seed", o.seed, 0, UINT64_MAX, "random numbers (the game's and the bot's) from this seed");
    p.Seconds("--fixed-dt", o.fixedDt, {0.001, 0.25}, "the game time of one frame");
    p.Flag("--quiet", o.quiet, "print only errors of the game's log, besides the JSON lines");
    p.Flag("--trace", o.trace, "write the bot's view (ship, health, target, stick) to stderr about once a game second");
    p.Flag("--no-shop", o.noShop, "the bot buys nothing in the shop");
    auto* render = p.Flag("--render", o.render, "draw every frame off-screen (needs a display, as under xvfb-run)");
    p.Folder("--screenshots", o.screenshots, "with --render: write a PNG of the frame into DIR every few seconds")
        ->needs(render);
    p.Seconds("--screenshot-every", o.screenshotEvery, {0, 86400, true}, "game time between two screenshots");
    p.Folder("--report", o.report, "write the balance report into DIR (see below)");
    p.Path("--replay", o.replay, "FILE",
           "play a recording (korvessa --record FILE) to where it ended, instead of the bot, printing the lines it printed");
    p.Whole("--seeds", o.seeds, 1, 10000, "with --report: plays of each level");
    p.Choice("--bot", o.bot, {"expert", "casual", "both"},
             "who plays: expert (the default) or casual; with --report also both (the default there)");
    p.Flag("--idle", o.idle, "tap to start, then touch nothing but the upgrade cards");
    p.Whole("--jobs", o.jobs, 0, 1024, "with --report: runs at a time; 0: one per core");
    p.Whole("--first-level", o.firstLevel, 1, 100000,
            "with --report: run only the levels from this one on (counted after the tutorials, from 1)");
    p.Whole("--last-level", o.lastLevel, 0, 100000, "with --report: run only the levels up to this one; 0: the last");
    p.Folder("--keep-saves", o.keepSaves, "copy the save file into DIR as each new level begins (level-N.qnl)");
    p.Whole("--stop-at-level", o.stopAtLevel, 0, 100000,
            "end once this level number has begun, before playing it; 0: never");
    p.Whole("--give-up-after", o.giveUpAfter, 0, 100000,
            "end when the same level has been lost this many times in a row; 0: never");
    // The optional is tested, not the number in it: a code of 0 also ends the program, as a
    // success.
    if (auto code = p.Parse(argc, argv, std::cout, std::cerr)) {
        exitCode = *code;
        return std::nullopt;
    }
    // The players: one per run, both only in a report, which measures the idle one itself.
    const char* refusal = nullptr;
    // These rules depend on an option's value or on how options combine. Each check overwrites the
    // one before, so a single message is printed, the last that applies: --idle --bot casual
    // --report DIR gets the one about the report.
    if (o.bot == "both" && o.report.empty()) refusal = "--bot both needs --report: a run has one player";
    if (o.idle && !o.bot.empty()) refusal = "--idle and --bot name two players: give one";
    if (o.idle && !o.report.empty()) refusal = "--report measures the idle player itself: leave out --idle";
    if (refusal) {
        std::cerr << p.Program() << ": " << refusal << "\n";
        exitCode = 2;
        return std::nullopt;
    }
    return o;
}

// True when either spelling occurs anywhere in the path, folder names included. Only the two
// spellings passed in are tried, so a word in all capitals does not match "Transition" or
// "transition".
bool HasWord(const std::string& path, const char* upper, const char* lower) {
    return path.find(upper) != std::string::npos || path.find(lower) != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    int optionsExit = 0;
    std::optional<Options> parsed = ParseOptions(argc, argv, optionsExit);
    if (!parsed) return optionsExit;
    // Refers into `parsed`, which therefore has to live as long as main uses the options. It is
    // not const because a temporary data folder is filled in below.
    Options& o = *parsed;
    if (o.quiet) kv::Log::SetStderrLevel(kv::LogLevel::Error);
    // A replay returns before the random seed, the data folder and the bot are set up:
    // PlayHeadless is handed only the recording, the assets folder and a way to print lines, so
    // the bot's options have no effect on it.
    if (!o.replay.empty()) {
        if (!o.report.empty() || o.render) {
            std::cerr << "korvessa-autoplay: --replay plays a recording headless: not with --report or --render\n";
            return 2;
        }
        std::string error;
        const int status = GameCore::Replay::PlayHeadless(o.replay, o.assets, [](const std::string& line) {
            // Flushed line by line, so that a program reading through a pipe gets each line as it
            // is made and not when a buffer fills.
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        }, error);
        if (status != 0) std::cerr << "korvessa-autoplay: " << error << "\n";
        return status;
    }
    if (!o.report.empty()) {
        try {
            std::error_code ec;
            // On Linux this link names the running executable, even when it was started by a bare
            // name found on the PATH. Where it cannot be read, `ec` is set and argv[0] is passed
            // to RunReport instead.
            const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
            GameCore::Autoplay::ReportOptions ro;
            ro.folder = o.report;
            ro.assets = o.assets;
            ro.buildList = o.buildList;
            ro.maxSeconds = o.maxSeconds;
            ro.seeds = o.seeds;
            ro.jobs = o.jobs;
            ro.firstLevel = o.firstLevel;
            ro.lastLevel = o.lastLevel;
            GameCore::Autoplay::BotProfile one;
            // Narrows the report to one player only when ParseProfile accepts the name; otherwise
            // the players ReportOptions starts with are kept.
            if (GameCore::Autoplay::ParseProfile(o.bot, one)) ro.players = {one};
            return GameCore::Autoplay::RunReport(ro, ec ? std::string(argv[0]) : self.string());
        } catch (const std::exception& e) {
            std::cerr << "korvessa-autoplay: " << e.what() << "\n";
            return 1;
        }
    }
    // Noted before the path is filled in, since afterwards an own folder and a given one look
    // alike. Only an own folder is removed at the end.
    bool ownDataDir = o.dataDir.empty();
    if (ownDataDir) {
        // The random number keeps runs going on at the same time from sharing a folder, and with
        // it a save.
        o.dataDir = std::filesystem::temp_directory_path() /
                    ("korvessa-autoplay-" + std::to_string(std::random_device{}()));
    }
    std::error_code dirError;
    std::filesystem::create_directories(o.dataDir, dirError);
    // Both tests are needed to give a useful message: the first reports a folder that could not be
    // made, the second a path that exists but is something else. Either ends with 2, as a refused
    // option does.
    if (dirError || !std::filesystem::is_directory(o.dataDir)) {
        std::cerr << "korvessa-autoplay: --data-dir " << o.dataDir.string() << ": "
                  << (dirError ? dirError.message() : std::string("not a folder")) << "\n";
        return 2;
    }
    // Seeded before the session is built, so that whatever the game draws while starting already
    // comes from this seed. The bot is given the same number through SetSeed.
    kv::Random::Seed(o.seed);

    GameCore::Autoplay::RunSummary summary;
    // References into the summary: when the callback below calls summary.Count, the frame loop's
    // own condition sees the new number without a second counter to keep in step.
    int& finished = summary.levels;
    int& errors = summary.errors;
    long long& frames = summary.frames;
    const auto wallStart = std::chrono::steady_clock::now();
    int status = 0;
    // The session, the bot and the driver live inside this block and are destroyed in reverse
    // order, the driver and the bot before the session they use. All are gone before the summary
    // is printed and the temporary folder removed, also when an exception ends the run.
    try {
        GameCore::GameSessionOptions so;
        so.assets = o.assets;
        so.buildList = o.buildList;
        so.dataFolder = o.dataDir;
        so.threadedLoading = false;  // the same seed gives the same run
        GameCore::GameSession session(so);
        GameCore::Autoplay::Bot bot(session);
        bot.SetMaxSeconds(o.maxSeconds);
        bot.SetTrace(o.trace);
        bot.SetShopping(!o.noShop);
        bot.SetSeed(o.seed);
        GameCore::Autoplay::BotProfile profile = GameCore::Autoplay::BotProfile::Expert;
        // ParseOptions has refused --idle with --bot, and "both" without a report, so at most one
        // of these branches has a single player to set; with neither option the expert plays.
        if (o.idle) profile = GameCore::Autoplay::BotProfile::Idle;
        else if (!o.bot.empty()) GameCore::Autoplay::ParseProfile(o.bot, profile);
        bot.SetProfile(profile);
        int lostLevel = -1, lostInARow = 0;
        bool gaveUp = false;
        bot.OnLevelFinished([&](const GameCore::Autoplay::LevelResult& r) {
            summary.Count(r);
            if (r.outcome == "success") {
                lostInARow = 0;
            } else {
                // Counts losses of one level in a row; any outcome but "success" is a loss. With
                // --give-up-after 3, losing level 4 twice gives 1 and 2, losing level 5 then
                // starts again at 1, and two more losses there reach 3. A win sets the count to 0,
                // so the next loss counts 1 even on the same level.
                lostInARow = r.level == lostLevel ? lostInARow + 1 : 1;
                lostLevel = r.level;
                // Only a flag is set, because this runs as a callback: the current frame is
                // completed and the loop ends at its next check.
                if (o.giveUpAfter > 0 && lostInARow >= o.giveUpAfter) gaveUp = true;
            }
            std::printf("%s\n", GameCore::Autoplay::LevelEndLine(r).c_str());
            std::fflush(stdout);
        });
        // Drawing is optional: an off-screen frame of phone size, with screenshots at a fixed game pace.
        std::unique_ptr<kv::RenderDriver> driver;
        // Without --render the driver stays null, and each use below tests for that.
        if (o.render) {
            kv::RenderDriverOptions ro;
            ro.offscreen = true;
            ro.vsync = false;
            driver = std::make_unique<kv::RenderDriver>(ro);
            driver->Attach(session.Runtime());
            if (!o.screenshots.empty()) std::filesystem::create_directories(o.screenshots);
        }
        session.Start();
        // A hard cap on frames, so a run that never finishes a level still ends.
        const double realLimit = (o.maxSeconds + 30.0) * (o.levels + 1);
        // `real` is game time, the sum of the frame steps, not time on the clock. With the
        // defaults the limit is (180 + 30) * (1 + 1) = 420 s, about 25200 frames of 1/60 s.
        double real = 0, nextShot = o.screenshotEvery;
        int shots = 0, levelSeen = -1;
        while (finished < o.levels && real < realLimit && !gaveUp) {
            if (driver) driver->Pump(nullptr);
            // The bot acts before the frame so that the game sees its touches in that same frame.
            bot.BeforeFrame(o.fixedDt);
            session.Frame(o.fixedDt);
            real += o.fixedDt;
            ++frames;
            const std::string scene = session.CurrentScenePath();
            // Announces a level once it is really there: no scene is still pending, the scene is
            // not a transition, and the level number differs from the last one announced.
            // Restarting the same level therefore prints no second line and does not overwrite its
            // saved copy with a later state.
            if ((!o.keepSaves.empty() || o.stopAtLevel > 0) && session.Scenes().PendingCount() == 0 && !scene.empty() &&
                !HasWord(scene, "Transition", "transition") &&
                QuenlowGames::LevelSystem::LevelManager::UILevelIndex() != levelSeen) {
                levelSeen = QuenlowGames::LevelSystem::LevelManager::UILevelIndex();
                std::printf("{\"event\":\"level_start\",\"scene\":\"assets/%s\",\"level\":%d}\n", GameCore::Autoplay::JsonEscape(scene).c_str(), levelSeen);
                std::fflush(stdout);
                if (!o.keepSaves.empty()) {
                    // The save as the player arrives: the scene that just ended wrote it on its way out.
                    std::error_code copyError;
                    std::filesystem::create_directories(o.keepSaves, copyError);
                    const std::filesystem::path from = QuenlowGames::SaveSystem::SaveManager::SavePath();
                    // There may be no save file yet, and then nothing is copied. A copy that fails
                    // sets `copyError` instead of throwing, so the run goes on.
                    if (std::filesystem::exists(from)) {
                        std::filesystem::copy_file(from, o.keepSaves / ("level-" + std::to_string(levelSeen) + ".qnl"),
                                                   std::filesystem::copy_options::overwrite_existing, copyError);
                    }
                }
                // Compared with >= so that a jump past the number still ends the run. It comes
                // after the copy, so the save of the level stopped at is kept too.
                if (o.stopAtLevel > 0 && levelSeen >= o.stopAtLevel) break;
            }
            // Taken before Present, while the frame is still in the back buffer. The next time is
            // moved on by the interval and not counted from `real`, so lateness does not add up:
            // at 5 s the marks are 5, 10, 15, each shot falling on the first frame at or past its
            // mark.
            if (driver && !o.screenshots.empty() && real >= nextShot) {
                nextShot += o.screenshotEvery;
                char name[32];
                std::snprintf(name, sizeof name, "shot-%04d.png", ++shots);
                driver->SaveScreenshot((o.screenshots / name).string());
            }
            if (driver) driver->Present();
        }
        // Detached here, while the session's runtime still exists.
        if (driver) driver->Detach(session.Runtime());
        if (gaveUp) {
            // Giving up was asked for, so it leaves the exit status alone.
            std::printf("{\"event\":\"gave_up\",\"level\":%d,\"lost\":%d}\n", lostLevel, lostInARow);
        } else if (finished < o.levels && !(o.stopAtLevel > 0 && levelSeen >= o.stopAtLevel)) {
            // Reached when the game-time limit ran out first. Ending at --stop-at-level is left
            // out by the condition, since that too is short of the level count but was intended.
            std::cerr << "korvessa-autoplay: stopped after " << real << " s with " << finished << " of " << o.levels
                      << " levels finished\n";
            status = 1;
        }
        // Checked apart from how the run ended: a run that finished all its levels still exits
        // with 1 if some could not be loaded.
        if (errors > 0) {
            std::cerr << "korvessa-autoplay: " << errors << " level(s) could not be loaded\n";
            status = 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "korvessa-autoplay: " << e.what() << "\n";
        status = 1;
    }
    // Measured after the block above, so it includes building the session and tearing it down.
    // This and the summary line are also reached after an exception, with the counts up to then.
    summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // Multiplied out rather than taken from `real`, which gathers a rounding error with each
    // addition: 3600 frames of 1/60 s give 60 s.
    summary.simulatedSeconds = static_cast<double>(frames) * o.fixedDt;
    std::printf("%s\n", GameCore::Autoplay::SummaryLine(summary).c_str());
    if (ownDataDir) {
        std::error_code ec;
        // The error is taken in `ec`, so a folder that cannot be removed neither throws nor
        // changes the exit status.
        std::filesystem::remove_all(o.dataDir, ec);
    }
    return status;
}
