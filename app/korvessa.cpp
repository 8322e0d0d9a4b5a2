// korvessa: the game in a window, or in a browser page (the web build). Runs the game from its start-up
// scene with the OpenGL renderer; the left mouse button or a touch is the finger. Closing the window (or
// SIGINT, SIGTERM) quits cleanly, so every OnQuit and OnDisable runs and the save is written; losing focus
// writes the save as a phone going to the background would. With --autoplay the autoplay bot plays it.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/platform/gamepad_haptics.h"
#include "engine/platform/main_loop.h"
#include "engine/platform/persistent_storage.h"
#include "engine/platform/render_driver.h"
#include "engine/platform/sdl_audio_device.h"
#include "engine/platform/window.h"
#include "engine/render/font_atlas.h"
#include "engine/render/render_system.h"
#include "engine/render/render_types.h"
#include "engine/services/audio.h"
#include "engine/services/haptics.h"
#include "game/autoplay/bot.h"
#include "game/autoplay/report_lines.h"
#include "game/game_session.h"
#include "game/save_system/save_manager.h"

namespace {

volatile std::sig_atomic_t quitSignal = 0;
void OnSignal(int) { quitSignal = 1; }

struct Options {
    std::string dataDir, assets, screenshot;
    int width = 540, height = 960;
    double screenshotAfter = 3.0;
    double quitAfter = -1;
    bool demo = false;
    bool uncapped = false;
    bool stats = false;
    bool mute = false;
    int msaa = kv::WindowOptions::kAutoMsaa;
    double benchRender = -1;  // seconds to measure, or no measuring
    bool autoplay = false;
    int autoplayLevels = 0;  // 0: no end
    double autoplayMaxSeconds = 180;
    uint64_t seed = 0;
    bool seeded = false;
    bool traceInput = false;
};

void Usage() {
    std::cout << "usage: korvessa [options]\n"
                 "  --data-dir DIR            save file and analytics here (default: the platform's data folder)\n"
                 "  --assets DIR              the assets folder (default: the project's)\n"
                 "  --size WxH                window size in points (default 540x960)\n"
                 "  --screenshot FILE         write the frame as a PNG and quit ...\n"
                 "  --screenshot-after SECS   ... after this many seconds (default 3)\n"
                 "  --quit-after SECS         quit after this many seconds\n"
                 "  --demo                    the busy sea of assets/bench/RenderBench.scene.json instead of the game\n"
                 "  --bench-render SECS       draw that sea uncapped for SECS seconds after one of warm-up, print\n"
                 "                            frames per second and milliseconds per frame, and quit\n"
                 "  --uncapped                no vsync and no frame limit (for measuring)\n"
                 "  --msaa N                  samples per pixel, 0 for none (default: 4, none on a software renderer)\n"
                 "  --stats                   print the frames per second every 5 s, and frame times, draw calls\n"
                 "                            and start-up time at exit\n"
                 "  --autoplay                the autoplay bot plays, printing a JSON line per finished level\n"
                 "  --levels N                ... and stops (printing a summary) once N levels are finished\n"
                 "                            and the next one has loaded\n"
                 "  --max-seconds S           ... restarting a level that takes longer (default 180)\n"
                 "  --seed N                  random numbers from this seed (default: from the clock)\n"
                 "  --trace-input             print a JSON line for every press and release of the finger\n"
                 "  --mute                    no sound (the audio device is not opened)\n";
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--data-dir") o.dataDir = value();
        else if (a == "--assets") o.assets = value();
        else if (a == "--screenshot") o.screenshot = value();
        else if (a == "--screenshot-after") o.screenshotAfter = std::stod(value());
        else if (a == "--quit-after") o.quitAfter = std::stod(value());
        else if (a == "--demo") o.demo = true;
        else if (a == "--uncapped") o.uncapped = true;
        else if (a == "--stats") o.stats = true;
        else if (a == "--mute") o.mute = true;
        else if (a == "--msaa") o.msaa = std::stoi(value());
        else if (a == "--bench-render") {
            o.benchRender = std::stod(value());
            if (!(o.benchRender > 0)) throw std::runtime_error("--bench-render wants a number of seconds above 0");
            o.demo = o.uncapped = true;
        }
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--trace-input") o.traceInput = true;
        else if (a == "--levels") o.autoplayLevels = std::stoi(value());
        else if (a == "--max-seconds") o.autoplayMaxSeconds = std::stod(value());
        else if (a == "--seed") {
            o.seed = std::stoull(value());
            o.seeded = true;
        }
        else if (a == "--size") {
            const std::string v = value();
            const auto x = v.find('x');
            if (x == std::string::npos) throw std::runtime_error("--size wants WxH, as 540x960");
            o.width = std::stoi(v.substr(0, x));
            o.height = std::stoi(v.substr(x + 1));
            if (o.width < 64 || o.height < 64) throw std::runtime_error("--size: at least 64x64");
        } else if (a == "--help" || a == "-h") {
            Usage();
            return std::nullopt;
        } else {
            throw std::runtime_error("unknown option " + a + " (see --help)");
        }
    }
    if (o.autoplay && o.demo) throw std::runtime_error("--autoplay plays the game, not --demo");
    if (o.autoplayLevels < 0 || o.autoplayMaxSeconds <= 0)
        throw std::runtime_error("--levels and --max-seconds must be positive");
    return o;
}

// A number that does not read as one is named with its option, not by the library's conversion.
std::optional<Options> Parse(int argc, char** argv) {
    try {
        return ParseOptions(argc, argv);
    } catch (const std::logic_error&) {
        std::string line;
        for (int i = 1; i < argc; ++i) line += std::string(i > 1 ? " " : "") + argv[i];
        throw std::runtime_error("a number in the options does not read as one: " + line);
    }
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct FrameStats {
    std::vector<double> work;  // seconds of work per frame, pacing excluded
    long long drawCalls = 0, triangles = 0;
    double firstFrame = -1, interactive = -1;
};

void Report(const FrameStats& s, double runSeconds, const kv::RenderDriver& driver) {
    if (s.work.empty()) return;
    std::vector<double> w = s.work;
    std::sort(w.begin(), w.end());
    double sum = 0;
    for (double x : w) sum += x;
    const double mean = sum / static_cast<double>(w.size());
    const auto n = static_cast<double>(w.size());
    std::fprintf(stderr,
                 "korvessa: %zu frames in %.2f s (%.1f fps shown); work per frame %.2f ms mean, %.2f ms p50, "
                 "%.2f ms p95 (%.0f fps possible); %.1f draw calls and %.0f triangles per frame; first frame "
                 "%.0f ms after launch",
                 w.size(), runSeconds, n / runSeconds, mean * 1e3, w[w.size() / 2] * 1e3, w[w.size() * 95 / 100] * 1e3,
                 1.0 / mean, static_cast<double>(s.drawCalls) / n, static_cast<double>(s.triangles) / n, s.firstFrame * 1e3);
    if (s.interactive >= 0) std::fprintf(stderr, ", first level frame %.0f ms after launch", s.interactive * 1e3);
    std::fprintf(stderr, "\n");
    (void)driver;
}

// The busy sea the demo and the render benchmark draw: a level-like scene of its own build list.
constexpr const char* kBenchList = "bench/build_list.json";
constexpr double kBenchWarmUp = 1.0;

void ReportBench(const std::vector<double>& work, double seconds, const FrameStats& s, const kv::RenderDriver& driver,
                 int samples) {
    if (work.empty()) return;
    std::vector<double> w = work;
    std::sort(w.begin(), w.end());
    const auto n = static_cast<double>(w.size());
    const kv::Vec2 size = driver.FrameSize();
    std::printf("render bench: %.0fx%.0f, %s, MSAA %d: %zu frames in %.2f s: %.1f fps, %.2f ms per frame "
                "(p50 %.2f, p95 %.2f); %.0f draw calls and %.0f triangles per frame\n",
                size.x, size.y, const_cast<kv::RenderDriver&>(driver).Renderer().Description().c_str(), samples,
                w.size(), seconds, n / seconds, seconds / n * 1e3, w[w.size() / 2] * 1e3, w[w.size() * 95 / 100] * 1e3,
                static_cast<double>(s.drawCalls) / n, static_cast<double>(s.triangles) / n);
}

// Everything one run of the game holds. It lives on the heap: in a browser main returns before the first
// frame, and the page's animation frames call Frame from then on.
struct App {
    Options opt;
    Clock::time_point launch;
    std::unique_ptr<kv::RenderDriver> driver;
    std::shared_ptr<kv::GamepadHaptics> gamepads;
    // The game (or the demo): dropping it tears the runtime down, which runs every OnQuit and OnDisable
    // (the save is written) while the window still exists.
    struct TempFolder {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("korvessa-demo-" + std::to_string(std::random_device{}()));
        TempFolder() { std::filesystem::create_directories(path); }
        ~TempFolder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    std::optional<TempFolder> demoData;
    std::unique_ptr<GameCore::GameSession> session;
    std::unique_ptr<GameCore::Autoplay::Bot> bot;
    kv::Runtime* runtime = nullptr;
    kv::InputSystem* input = nullptr;
    std::string firstScene;
    Clock::time_point last, loopStart;
    double elapsed = 0;
    FrameStats stats;
    double runSeconds = 0;
    int exitCode = 0;

    // --bench-render: the frames after the warm-up.
    std::vector<double> benchWork;
    FrameStats benchStats;
    double benchSeconds = 0;

    // Frames per second, printed every few seconds with --stats.
    Clock::time_point periodStart;
    int periodFrames = 0;
    double periodWork = 0;

    // The bot's run: its levels, and the scene it is waiting to leave before it stops.
    GameCore::Autoplay::RunSummary summary;
    std::string lastFinishedScene;
    std::string sceneShown;

    /// Throws (after printing nothing) when the window, the font or the game cannot start.
    void Start() {
        kv::RenderDriverOptions ro;
        ro.width = opt.width;
        ro.height = opt.height;
        ro.vsync = !opt.uncapped;
        ro.msaa = opt.msaa;
        driver = std::make_unique<kv::RenderDriver>(ro);
        kv::Log::Info("korvessa: drawing with " + driver->Renderer().Description());
        gamepads = std::make_shared<kv::GamepadHaptics>();
        driver->Events().SetGamepads(gamepads.get());
        kv::Haptics::SetBackend(gamepads);
        // Without a sound card the game plays on in silence, through the null backend.
        if (!opt.mute) {
            std::string audioError;
            if (auto device = kv::SdlAudioDevice::Open(audioError)) kv::Audio::SetBackend(device);
            else kv::Log::Warning("korvessa: no sound: " + audioError);
        }

        GameCore::GameSessionOptions so;
        if (!opt.assets.empty()) so.assets = opt.assets;
        if (!opt.dataDir.empty()) so.dataFolder = opt.dataDir;
        // Without threads (a browser), scenes are built on the main thread at the end of a frame.
        so.threadedLoading = !kv::MainLoopReturnsEarly();
        if (opt.demo) {
            kv::Log::SetStderrLevel(kv::LogLevel::Warning);
            so.buildList = kBenchList;
            // The demo's save is its own: a player's progress is never touched.
            if (opt.dataDir.empty()) so.dataFolder = demoData.emplace().path;
        }
        session = std::make_unique<GameCore::GameSession>(so);
        driver->Attach(session->Runtime());
        if (opt.autoplay) StartBot();
        session->Start();
        runtime = &session->Runtime();
        // A hidden page may be ended without another frame: save now.
        if (!opt.demo) {
            kv::OnPageHidden([] {
                try {
                    QuenlowGames::SaveSystem::SaveManager::SaveLocal();
                } catch (const std::exception& e) {
                    kv::Log::Error(std::string("korvessa: saving as the page was hidden: ") + e.what());
                }
            });
        }
        input = &runtime->GetService<kv::InputSystem>();
        firstScene = opt.demo ? std::string() : session->CurrentScenePath();
        // The demo's start menu waits for a first touch, as a level's does: one tap starts the fight.
        if (opt.demo) {
            const kv::Vec2 size = driver->FrameSize();
            input->FeedPointerDown({size.x * 0.5f, size.y * 0.5f});
        }
        last = loopStart = periodStart = Clock::now();
    }

    void StartBot() {
        bot = std::make_unique<GameCore::Autoplay::Bot>(*session);
        bot->SetMaxSeconds(opt.autoplayMaxSeconds);
        bot->OnLevelFinished([this](const GameCore::Autoplay::LevelResult& r) {
            summary.Count(r);
            lastFinishedScene = r.scene;
            std::printf("%s\n", GameCore::Autoplay::LevelEndLine(r).c_str());
            std::fflush(stdout);
        });
    }

    // The bot's run ends once its levels are finished and the level after them has loaded, so the save
    // already points at it.
    bool BotDone() const {
        if (!bot || opt.autoplayLevels == 0 || summary.levels < opt.autoplayLevels) return false;
        const std::string scene = session->CurrentScenePath();
        return !scene.empty() && scene != lastFinishedScene;
    }

    // For whoever reads the bot's lines: where a run starts (a saved game resumes at its level).
    void PrintSceneChange() {
        const std::string scene = session->CurrentScenePath();
        if (scene == sceneShown) return;
        sceneShown = scene;
        std::printf("{\"event\":\"scene_loaded\",\"scene\":\"assets/%s\"}\n", scene.c_str());
        std::fflush(stdout);
    }

    /// One frame; false when the game is to stop.
    bool Frame() {
        const auto frameStart = Clock::now();
        const kv::PumpResult events = driver->Pump(bot ? nullptr : input);
        if (events.quit || events.escape || quitSignal) return false;
        // A phone going to the background writes the save (the game may be killed there).
        if (events.backgrounded && !opt.demo) QuenlowGames::SaveSystem::SaveManager::SaveLocal();

        const double dt = Seconds(frameStart - last);
        last = frameStart;
        elapsed += dt;
        if (bot) bot->BeforeFrame(dt);
        if (opt.demo && elapsed > 0 && elapsed == dt) input->FeedPointerUp({0, 0});
        runtime->Frame(dt);

        if (!opt.screenshot.empty() && elapsed >= opt.screenshotAfter) {
            if (!driver->SaveScreenshot(opt.screenshot)) exitCode = 1;
            else std::cerr << "korvessa: wrote " << opt.screenshot << "\n";
            return false;
        }
        driver->Present();
        const kv::RenderStats rs = driver->Renderer().Stats();
        stats.drawCalls += rs.drawCalls;
        stats.triangles += rs.triangles;
        const double work = Seconds(Clock::now() - frameStart);
        stats.work.push_back(work);
        ++summary.frames;
        if (stats.firstFrame < 0) stats.firstFrame = Seconds(Clock::now() - launch);
        if (!opt.demo && stats.interactive < 0 && session->CurrentScenePath() != firstScene) {
            stats.interactive = Seconds(Clock::now() - launch);
        }
        if (bot) PrintSceneChange();
        if (opt.traceInput) PrintPointer();
        if (opt.stats) PrintFramesPerSecond(work, rs);
        if (opt.benchRender > 0 && elapsed >= kBenchWarmUp) {
            benchWork.push_back(work);
            benchStats.drawCalls += rs.drawCalls;
            benchStats.triangles += rs.triangles;
            benchSeconds += dt;
            if (benchSeconds >= opt.benchRender) return false;
        }
        if (opt.quitAfter >= 0 && elapsed >= opt.quitAfter) return false;
        if (BotDone()) return false;
        driver->Pace(opt.uncapped ? 0 : kv::Time::TargetFrameRate());
        return true;
    }

    // Framebuffer pixels from the bottom-left, as the game sees them.
    void PrintPointer() {
        const char* phase = input->PointerPressedThisFrame() ? "down" : input->PointerReleasedThisFrame() ? "up" : nullptr;
        if (!phase) return;
        const kv::Vec2 at = input->PointerPosition();
        std::printf("{\"event\":\"pointer\",\"phase\":\"%s\",\"x\":%.1f,\"y\":%.1f,\"timeScale\":%.2f}\n", phase,
                    at.x, at.y, kv::Time::TimeScale());
        std::fflush(stdout);
    }

    void PrintFramesPerSecond(double work, const kv::RenderStats& rs) {
        ++periodFrames;
        periodWork += work;
        const double period = Seconds(Clock::now() - periodStart);
        if (period < 5.0) return;
        const std::string scene = "assets/" + session->CurrentScenePath();
        std::printf("{\"event\":\"fps\",\"scene\":\"%s\",\"fps\":%.1f,\"frameMs\":%.2f,\"workMs\":%.2f,"
                    "\"drawCalls\":%d,\"triangles\":%d,\"width\":%d,\"height\":%d,\"timeScale\":%.2f}\n",
                    scene.c_str(), periodFrames / period, period * 1e3 / periodFrames, periodWork * 1e3 / periodFrames,
                    rs.drawCalls, rs.triangles, static_cast<int>(driver->FrameSize().x),
                    static_cast<int>(driver->FrameSize().y), kv::Time::TimeScale());
        std::fflush(stdout);
        periodStart = Clock::now();
        periodFrames = 0;
        periodWork = 0;
    }

    void Stop() {
        kv::OnPageHidden(nullptr);
        runSeconds = Seconds(Clock::now() - loopStart);
        driver->Detach(*runtime);
        if (opt.benchRender > 0) ReportBench(benchWork, benchSeconds, benchStats, *driver, driver->GetWindow().Samples());
        bot.reset();
        session.reset();
        demoData.reset();
        kv::Haptics::SetBackend(nullptr);
        kv::Audio::SetBackend(nullptr);
        if (opt.autoplay) {
            summary.wallSeconds = runSeconds;
            std::printf("%s\n", GameCore::Autoplay::SummaryLine(summary).c_str());
            std::fflush(stdout);
        }
        if (opt.stats) Report(stats, runSeconds, *driver);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const auto launch = Clock::now();
    std::optional<Options> parsed;
    try {
        parsed = Parse(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "korvessa: " << e.what() << "\n";
        kv::ShowFailure(e.what());
        return 2;
    }
    if (!parsed) return 0;

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (parsed->seeded) kv::Random::Seed(parsed->seed);
    else kv::Random::SeedFromClock();
    kv::RegisterRenderTypes();
    kv::ConnectPersistentStorage();

    auto app = std::make_shared<App>();
    app->opt = *parsed;
    app->launch = launch;
    try {
        kv::FontAtlas::Shared();
        app->Start();
    } catch (const std::exception& e) {
        std::cerr << "korvessa: " << e.what() << "\n";
        kv::ShowFailure(e.what());
        return 1;
    }
    kv::RunMainLoop([app] { return app->Frame(); }, [app] { app->Stop(); });
    // In a browser the frames have not run yet; the page goes on after main returns.
    return app->exitCode;
}
