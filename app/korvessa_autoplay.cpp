// korvessa-autoplay: runs the real game headless from the start-up scene with a bot player and prints one
// JSON line per finished level, then a summary line.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/platform/render_driver.h"
#include "game/autoplay/bot.h"
#include "game/autoplay/report_lines.h"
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
    bool render = false;
    std::filesystem::path screenshots;
    double screenshotEvery = 5;
};

const char* kUsage =
    "usage: korvessa-autoplay [--assets DIR] [--build-list FILE] [--data-dir DIR] [--levels N]\n"
    "                         [--max-seconds S] [--seed N] [--fixed-dt SECONDS] [--quiet] [--trace]\n"
    "                         [--render [--screenshots DIR] [--screenshot-every SECONDS]]\n";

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
            } else if (a == "--trace") {
                o.trace = true;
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
    if (!o.screenshots.empty() && !o.render) {
        error = "--screenshots needs --render";
        return false;
    }
    if (o.screenshotEvery <= 0) {
        error = "--screenshot-every must be positive";
        return false;
    }
    if (o.levels < 1 || o.maxSeconds <= 0 || o.fixedDt <= 0 || o.fixedDt > 0.25) {
        error = "--levels, --max-seconds and --fixed-dt must be positive (and --fixed-dt at most 0.25)";
        return false;
    }
    return true;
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
    bool ownDataDir = o.dataDir.empty();
    if (ownDataDir) {
        o.dataDir = std::filesystem::temp_directory_path() /
                    ("korvessa-autoplay-" + std::to_string(std::random_device{}()));
    }
    std::filesystem::create_directories(o.dataDir);
    kv::Random::Seed(o.seed);

    GameCore::Autoplay::RunSummary summary;
    int& finished = summary.levels;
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
        bot.OnLevelFinished([&](const GameCore::Autoplay::LevelResult& r) {
            summary.Count(r);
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
        int shots = 0;
        while (finished < o.levels && real < realLimit) {
            if (driver) driver->Pump(nullptr);
            bot.BeforeFrame(o.fixedDt);
            session.Frame(o.fixedDt);
            real += o.fixedDt;
            ++frames;
            if (driver && !o.screenshots.empty() && real >= nextShot) {
                nextShot += o.screenshotEvery;
                char name[32];
                std::snprintf(name, sizeof name, "shot-%04d.png", ++shots);
                driver->SaveScreenshot((o.screenshots / name).string());
            }
            if (driver) driver->Present();
        }
        if (driver) driver->Detach(session.Runtime());
        if (finished < o.levels) {
            std::cerr << "korvessa-autoplay: stopped after " << real << " s with " << finished << " of " << o.levels
                      << " levels finished\n";
            status = 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "korvessa-autoplay: " << e.what() << "\n";
        status = 1;
    }
    summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("%s\n", GameCore::Autoplay::SummaryLine(summary).c_str());
    if (ownDataDir) {
        std::error_code ec;
        std::filesystem::remove_all(o.dataDir, ec);
    }
    return status;
}
