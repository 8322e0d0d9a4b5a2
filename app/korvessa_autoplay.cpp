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
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/command_line/command_line.h"
#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/scenes/build_list.h"
#include "engine/services/persistent_data.h"
#include "engine/math/random.h"
#include "engine/platform/render_driver.h"
#include "game/autoplay/balance_report.h"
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
    bool noShop = false;
    bool render = false;
    std::filesystem::path screenshots;
    double screenshotEvery = 5;
    std::filesystem::path report;  // the balance report's folder
    int seeds = 10;
    std::filesystem::path keepSaves;  // a copy of the save file as each new level begins
    int stopAtLevel = 0;              // end once this level number has begun, before playing it
    int giveUpAfter = 0;              // end when the same level has been lost this many times in a row
};

// The options and their help; nullopt when the program is to stop at once with the exit code in `exitCode`.
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    CommandLine::Parser p("korvessa-autoplay",
                          "Plays the real game headless from its start-up scene with the bot, printing one JSON line per "
                          "finished level and a summary line.");
    p.App().footer(
        "With --report DIR it plays every level after the tutorials N times (--seeds, default 10), each from the\n"
        "record that the bot's own play-through had on reaching it, and writes DIR/report.json and DIR/report.svg.");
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
    p.Whole("--seeds", o.seeds, 1, 10000, "with --report: plays of each level");
    p.Folder("--keep-saves", o.keepSaves, "copy the save file into DIR as each new level begins (level-N.qnl)");
    p.Whole("--stop-at-level", o.stopAtLevel, 0, 100000,
            "end once this level number has begun, before playing it; 0: never");
    p.Whole("--give-up-after", o.giveUpAfter, 0, 100000,
            "end when the same level has been lost this many times in a row; 0: never");
    if (auto code = p.Parse(argc, argv, std::cout, std::cerr)) {
        exitCode = *code;
        return std::nullopt;
    }
    return o;
}

bool HasWord(const std::string& path, const char* upper, const char* lower) {
    return path.find(upper) != std::string::npos || path.find(lower) != std::string::npos;
}

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs this program again with `args` and gathers the JSON lines it prints.
std::vector<nlohmann::json> RunChild(const std::string& self, const std::vector<std::string>& args, int& status) {
    std::string command = Quote(self);
    for (const auto& a : args) command += " " + Quote(a);
    std::vector<nlohmann::json> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return lines;
    }
    std::string line;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, pipe)) {
        line += buf;
        if (line.empty() || line.back() != '\n') continue;
        if (line[0] == '{') {
            try {
                lines.push_back(nlohmann::json::parse(line));
            } catch (const std::exception&) {
            }
        }
        line.clear();
    }
    status = pclose(pipe);
    return lines;
}

// Every level after the tutorials, each played `seeds` times from the record that one play-through of the
// bot (seed 0, from a fresh save) had when it reached that level.
int RunReport(const Options& o, const std::string& self) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(o.report, ec);
    if (ec) {
        std::cerr << "korvessa-autoplay: --report " << o.report.string() << ": " << ec.message() << "\n";
        return 2;
    }
    const fs::path assets = o.assets.empty() ? GameCore::GameSession::DefaultAssetsFolder() : o.assets;
    int tutorials = 0, levels = 0;
    {
        kv::AssetDatabase db(assets);
        const kv::BuildList list = kv::BuildList::Load(db, o.buildList);
        for (int i = 0; i < list.Count(); ++i) {
            const std::string& path = list.PathOf(i);
            if (HasWord(path, "Transition", "transition")) continue;
            if (HasWord(path, "Tutorial", "tutorial")) ++tutorials;
            else ++levels;
        }
    }
    const fs::path work = fs::temp_directory_path() / ("korvessa-report-" + std::to_string(std::random_device{}()));
    fs::create_directories(work / "saves");
    std::vector<std::string> common{"--quiet", "--max-seconds", std::to_string(o.maxSeconds), "--build-list", o.buildList};
    if (!o.assets.empty()) {
        common.push_back("--assets");
        common.push_back(o.assets.string());
    }
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), common.begin(), common.end());
        return args;
    };

    std::fprintf(stderr, "korvessa-autoplay: the play-through that gives each level its starting record...\n");
    kv::PersistentData::SetFolder(work);  // only to learn the save file's name
    const std::string saveName = fs::path(QuenlowGames::SaveSystem::SaveManager::SavePath()).filename().string();
    int status = 0;
    std::map<int, std::string> sceneOf;
    std::set<int> givenUp;
    const fs::path through = work / "through";
    for (int round = 0; round <= tutorials + levels; ++round) {
        const auto lines = RunChild(self, with({"--data-dir", through.string(), "--seed", "0", "--levels", "500",
                                                "--keep-saves", (work / "saves").string(), "--stop-at-level",
                                                std::to_string(tutorials + levels + 1), "--give-up-after", "4"}),
                                    status);
        int gaveUp = 0;
        for (const auto& line : lines) {
            if (line.value("event", "") == "level_start") sceneOf[line.value("level", 0)] = line.value("scene", "");
            if (line.value("event", "") == "gave_up") gaveUp = line.value("level", 0);
        }
        if (gaveUp == 0) break;
        // A level the bot cannot win in four tries: go on from the record it had on reaching it, one
        // level further along, as the success button would have left it.
        givenUp.insert(gaveUp);
        const fs::path from = work / "saves" / ("level-" + std::to_string(gaveUp) + ".qnl");
        std::ostringstream decoded, err;
        if (QuenlowGames::SaveSystem::SaveTool::Decode(from.string(), decoded, err) != 0) break;
        nlohmann::json record = nlohmann::json::parse(decoded.str());
        const int before = gaveUp > tutorials ? levels : levels + tutorials;  // the list's length before the advance
        const int position = record.value("currentLevelIndex", 0);
        record["uiLevelIndex"] = gaveUp + 1;
        record["currentLevelIndex"] = position < before - 1 ? position + 1 : 0;
        {
            std::ofstream out(work / "record.json");
            out << record.dump();
        }
        if (QuenlowGames::SaveSystem::SaveTool::Encode((work / "record.json").string(), (through / saveName).string(), err) != 0) break;
    }
    for (int n : givenUp) std::fprintf(stderr, "korvessa-autoplay: the play-through lost level %d four times and went on without it\n", n);

    std::vector<GameCore::Autoplay::LevelSummary> summaries;
    for (int n = tutorials + 1; n <= tutorials + levels; ++n) {
        const fs::path save = work / "saves" / ("level-" + std::to_string(n) + ".qnl");
        if (!sceneOf.count(n) || !fs::exists(save)) {
            std::fprintf(stderr, "korvessa-autoplay: the play-through never reached level %d: left out\n", n);
            continue;
        }
        std::vector<GameCore::Autoplay::LevelResult> runs;
        for (int seed = 1; seed <= o.seeds; ++seed) {
            const fs::path dir = work / "run";
            fs::remove_all(dir, ec);
            fs::create_directories(dir);
            fs::copy_file(save, dir / saveName, fs::copy_options::overwrite_existing);
            const auto lines = RunChild(self, with({"--data-dir", dir.string(), "--seed", std::to_string(seed), "--levels", "1"}), status);
            for (const auto& line : lines) {
                if (line.value("event", "") != "level_end") continue;
                GameCore::Autoplay::LevelResult r;
                r.scene = line.value("scene", "");
                r.outcome = line.value("outcome", "");
                r.seconds = line.value("gameSeconds", 0.0);
                r.healthLeft = line.value("healthLeft", 0.0);
                r.firingSeconds = line.value("firingSeconds", 0.0);
                r.firingOnScreenSeconds = r.firingSeconds * line.value("onScreenShare", 1.0);
                if (r.scene != sceneOf[n]) {
                    std::fprintf(stderr, "korvessa-autoplay: level %d played %s, not %s\n", n, r.scene.c_str(), sceneOf[n].c_str());
                }
                runs.push_back(r);
            }
        }
        std::string scene = sceneOf[n];
        if (scene.rfind("assets/", 0) == 0) scene = scene.substr(7);
        summaries.push_back(GameCore::Autoplay::Summarize(scene, runs));
        std::printf("%s\n", GameCore::Autoplay::SummaryLine(summaries.back()).c_str());
        std::fflush(stdout);
    }
    fs::remove_all(work, ec);

    auto write = [&](const fs::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
        if (!out) std::cerr << "korvessa-autoplay: could not write " << path.string() << "\n";
        return static_cast<bool>(out);
    };
    const bool written = write(o.report / "report.json", GameCore::Autoplay::ReportJson(summaries)) &&
                         write(o.report / "report.svg", GameCore::Autoplay::ReportSvg(summaries));
    for (const auto& g : GameCore::Autoplay::CheckGoals(summaries)) {
        std::printf("goal %s: %s%s%s\n", g.met ? "met" : "NOT met", g.goal.c_str(), g.detail.empty() ? "" : ": ",
                    g.detail.c_str());
    }
    std::printf("wrote %s and %s\n", (o.report / "report.json").string().c_str(), (o.report / "report.svg").string().c_str());
    return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int optionsExit = 0;
    std::optional<Options> parsed = ParseOptions(argc, argv, optionsExit);
    if (!parsed) return optionsExit;
    Options& o = *parsed;
    if (o.quiet) kv::Log::SetStderrLevel(kv::LogLevel::Error);
    if (!o.report.empty()) {
        try {
            std::error_code ec;
            const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
            return RunReport(o, ec ? std::string(argv[0]) : self.string());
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
        bot.SetShopping(!o.noShop);
        bot.SetSeed(o.seed);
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
