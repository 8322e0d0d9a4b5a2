// korvessa-autoplay: runs the real game headless from the start-up scene with a bot player and prints one
// JSON line per finished level, then a summary line.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/scenes/build_list.h"
#include "engine/services/persistent_data.h"
#include "engine/math/random.h"
#include "engine/platform/render_driver.h"
#include "game/autoplay/balance_run.h"
#include "game/autoplay/bot.h"
#include "game/autoplay/report_lines.h"
#include "game/level_system/level_manager.h"
#include "game/save_system/save_manager.h"
#include "game/save_system/save_tool.h"
#include "game/game_session.h"

namespace {

struct Options {
    std::filesystem::path assets;
    std::string buildList = "build_list.json";
    std::filesystem::path dataDir;
    int levels = 1;
    double maxSeconds = 180;
    uint64_t seed = 1;
    double fixedDt = 1.0 / 60.0;
    bool quiet = false;
    bool trace = false;
    bool shop = true;
    bool render = false;
    std::filesystem::path screenshots;
    double screenshotEvery = 5;
    std::filesystem::path report;  // the balance report's folder
    int seeds = 10;
    int jobs = 0;  // the report's runs at a time; 0: one per core
    std::filesystem::path keepSaves;  // a copy of the save file as each new level begins
    int stopAtLevel = 0;              // end once this level number has begun, before playing it
    int giveUpAfter = 0;              // end when the same level has been lost this many times in a row
    std::string bot;                  // "expert" (the default), "casual"; with --report also "both"
    bool idle = false;
};

const char* kUsage =
    "usage: korvessa-autoplay [--assets DIR] [--build-list FILE] [--data-dir DIR] [--levels N]\n"
    "                         [--max-seconds S] [--seed N] [--fixed-dt SECONDS] [--quiet] [--trace]\n"
    "                         [--no-shop] [--bot expert|casual | --idle]\n"
    "                         [--render [--screenshots DIR] [--screenshot-every SECONDS]]\n"
    "                         [--keep-saves DIR] [--stop-at-level N] [--give-up-after N]\n"
    "       korvessa-autoplay --report DIR [--seeds N] [--bot casual|expert|both] [--jobs N] [--assets DIR]\n"
    "                         [--build-list FILE] [--max-seconds S]\n"
    "  --bot casual plays as an ordinary person on a phone would (late, unsteady, only what is on screen);\n"
    "  --idle taps to start and then leaves the ship alone.\n"
    "  --report plays every level after the tutorials N times (default 10) with each player (default both),\n"
    "  each from the record that its own play-through had on reaching it, and the idle player beside the\n"
    "  first, N runs at a time (default: one per core), and writes DIR/report.json and DIR/report.svg.\n";

bool Parse(int argc, char** argv, Options& o, std::string& error) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        try {
            if (a == "--assets") {
                if (!value(v)) return false;
                o.assets = v;
            } else if (a == "--build-list") {
                if (!value(o.buildList)) return false;
            } else if (a == "--data-dir") {
                if (!value(v)) return false;
                o.dataDir = v;
            } else if (a == "--levels") {
                if (!value(v)) return false;
                o.levels = std::stoi(v);
            } else if (a == "--max-seconds") {
                if (!value(v)) return false;
                o.maxSeconds = std::stod(v);
            } else if (a == "--seed") {
                if (!value(v)) return false;
                o.seed = std::stoull(v);
            } else if (a == "--fixed-dt") {
                if (!value(v)) return false;
                o.fixedDt = std::stod(v);
            } else if (a == "--render") {
                o.render = true;
            } else if (a == "--screenshots") {
                if (!value(v)) return false;
                o.screenshots = v;
            } else if (a == "--screenshot-every") {
                if (!value(v)) return false;
                o.screenshotEvery = std::stod(v);
            } else if (a == "--report") {
                if (!value(v)) return false;
                o.report = v;
            } else if (a == "--seeds") {
                if (!value(v)) return false;
                o.seeds = std::stoi(v);
            } else if (a == "--keep-saves") {
                if (!value(v)) return false;
                o.keepSaves = v;
            } else if (a == "--stop-at-level") {
                if (!value(v)) return false;
                o.stopAtLevel = std::stoi(v);
            } else if (a == "--give-up-after") {
                if (!value(v)) return false;
                o.giveUpAfter = std::stoi(v);
            } else if (a == "--bot") {
                if (!value(o.bot)) return false;
            } else if (a == "--jobs") {
                if (!value(v)) return false;
                o.jobs = std::stoi(v);
            } else if (a == "--idle") {
                o.idle = true;
            } else if (a == "--trace") {
                o.trace = true;
            } else if (a == "--no-shop") {
                o.shop = false;
            } else if (a == "--quiet") {
                o.quiet = true;
            } else if (a == "--help" || a == "-h") {
                std::cout << kUsage;
                std::exit(0);
            } else {
                error = "unknown option " + a;
                return false;
            }
        } catch (const std::exception&) {
            error = "bad value for " + a + ": " + v;
            return false;
        }
    }
    GameCore::Autoplay::BotProfile profile;
    const bool both = o.bot == "both" && !o.report.empty();
    if (!o.bot.empty() && !both && (!GameCore::Autoplay::ParseProfile(o.bot, profile) || profile == GameCore::Autoplay::BotProfile::Idle)) {
        error = "--bot must be expert or casual" + std::string(o.report.empty() ? "" : " or both") + ", not " + o.bot;
        return false;
    }
    if (o.idle && (!o.bot.empty() || !o.report.empty())) {
        error = o.report.empty() ? "--idle and --bot name two players: give one" : "--report measures the idle player itself: leave out --idle";
        return false;
    }
    if (!o.screenshots.empty() && !o.render) {
        error = "--screenshots needs --render";
        return false;
    }
    if (o.screenshotEvery <= 0) {
        error = "--screenshot-every must be positive";
        return false;
    }
    if (o.seeds < 1 || o.jobs < 0) {
        error = o.seeds < 1 ? "--seeds must be positive" : "--jobs must be positive";
        return false;
    }
    if (o.levels < 1 || o.maxSeconds <= 0 || o.fixedDt <= 0 || o.fixedDt > 0.25) {
        error = "--levels, --max-seconds and --fixed-dt must be positive (and --fixed-dt at most 0.25)";
        return false;
    }
    return true;
}

bool HasWord(const std::string& path, const char* upper, const char* lower) {
    return path.find(upper) != std::string::npos || path.find(lower) != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!Parse(argc, argv, o, error)) {
        std::cerr << "korvessa-autoplay: " << error << "\n" << kUsage;
        return 2;
    }
    if (o.quiet) kv::Log::SetStderrLevel(kv::LogLevel::Error);
    if (!o.report.empty()) {
        try {
            std::error_code ec;
            const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
            GameCore::Autoplay::ReportOptions ro;
            ro.folder = o.report;
            ro.assets = o.assets;
            ro.buildList = o.buildList;
            ro.maxSeconds = o.maxSeconds;
            ro.seeds = o.seeds;
            ro.jobs = o.jobs;
            GameCore::Autoplay::BotProfile one;
            if (GameCore::Autoplay::ParseProfile(o.bot, one)) ro.players = {one};
            return GameCore::Autoplay::RunReport(ro, ec ? std::string(argv[0]) : self.string());
        } catch (const std::exception& e) {
            std::cerr << "korvessa-autoplay: " << e.what() << "\n";
            return 1;
        }
    }
    bool ownDataDir = o.dataDir.empty();
    if (ownDataDir) {
        o.dataDir = std::filesystem::temp_directory_path() /
                    ("korvessa-autoplay-" + std::to_string(std::random_device{}()));
    }
    std::error_code dirError;
    std::filesystem::create_directories(o.dataDir, dirError);
    if (dirError || !std::filesystem::is_directory(o.dataDir)) {
        std::cerr << "korvessa-autoplay: --data-dir " << o.dataDir.string() << ": "
                  << (dirError ? dirError.message() : std::string("not a folder")) << "\n";
        return 2;
    }
    kv::Random::Seed(o.seed);

    GameCore::Autoplay::RunSummary summary;
    int& finished = summary.levels;
    int& errors = summary.errors;
    long long& frames = summary.frames;
    const auto wallStart = std::chrono::steady_clock::now();
    int status = 0;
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
        bot.SetShopping(o.shop);
        bot.SetSeed(o.seed);
        GameCore::Autoplay::BotProfile profile = GameCore::Autoplay::BotProfile::Expert;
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
                lostInARow = r.level == lostLevel ? lostInARow + 1 : 1;
                lostLevel = r.level;
                if (o.giveUpAfter > 0 && lostInARow >= o.giveUpAfter) gaveUp = true;
            }
            std::printf("%s\n", GameCore::Autoplay::LevelEndLine(r).c_str());
            std::fflush(stdout);
        });
        // Drawing is optional: an off-screen frame of phone size, with screenshots at a fixed game pace.
        std::unique_ptr<kv::RenderDriver> driver;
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
        double real = 0, nextShot = o.screenshotEvery;
        int shots = 0, levelSeen = -1;
        while (finished < o.levels && real < realLimit && !gaveUp) {
            if (driver) driver->Pump(nullptr);
            bot.BeforeFrame(o.fixedDt);
            session.Frame(o.fixedDt);
            real += o.fixedDt;
            ++frames;
            const std::string scene = session.CurrentScenePath();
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
                    if (std::filesystem::exists(from)) {
                        std::filesystem::copy_file(from, o.keepSaves / ("level-" + std::to_string(levelSeen) + ".qnl"),
                                                   std::filesystem::copy_options::overwrite_existing, copyError);
                    }
                }
                if (o.stopAtLevel > 0 && levelSeen >= o.stopAtLevel) break;
            }
            if (driver && !o.screenshots.empty() && real >= nextShot) {
                nextShot += o.screenshotEvery;
                char name[32];
                std::snprintf(name, sizeof name, "shot-%04d.png", ++shots);
                driver->SaveScreenshot((o.screenshots / name).string());
            }
            if (driver) driver->Present();
        }
        if (driver) driver->Detach(session.Runtime());
        if (gaveUp) {
            std::printf("{\"event\":\"gave_up\",\"level\":%d,\"lost\":%d}\n", lostLevel, lostInARow);
        } else if (finished < o.levels && !(o.stopAtLevel > 0 && levelSeen >= o.stopAtLevel)) {
            std::cerr << "korvessa-autoplay: stopped after " << real << " s with " << finished << " of " << o.levels
                      << " levels finished\n";
            status = 1;
        }
        if (errors > 0) {
            std::cerr << "korvessa-autoplay: " << errors << " level(s) could not be loaded\n";
            status = 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "korvessa-autoplay: " << e.what() << "\n";
        status = 1;
    }
    summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    summary.simulatedSeconds = static_cast<double>(frames) * o.fixedDt;
    std::printf("%s\n", GameCore::Autoplay::SummaryLine(summary).c_str());
    if (ownDataDir) {
        std::error_code ec;
        std::filesystem::remove_all(o.dataDir, ec);
    }
    return status;
}
