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

#include "app/command_line/command_line.h"
#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/platform/browser_haptics.h"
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
    std::filesystem::path dataDir, assets, screenshot;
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

// The options and their help; nullopt when the program is to stop at once with the exit code in `exitCode`.
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    CommandLine::Parser p("korvessa", "Korvessa: the game in a window.");
    p.Path("--data-dir", o.dataDir, "DIR", "save file and analytics here (default: the platform's data folder)");
    p.Path("--assets", o.assets, "DIR", "the assets folder (default: the project's)");
    p.Size("--size", o.width, o.height, 64, 16384, "window size in points");
    auto* screenshot = p.Path("--screenshot", o.screenshot, "FILE", "write the frame as a PNG and quit");
    p.Seconds("--screenshot-after", o.screenshotAfter, {0, 86400}, "... this long after the start")
        ->needs(screenshot);
    p.Seconds("--quit-after", o.quitAfter, {0, 86400 * 365.0}, "quit after this long")->default_str("never");
    auto* demo = p.Flag("--demo", o.demo, "the busy sea of assets/bench/RenderBench.scene.json instead of the game");
    p.Seconds("--bench-render", o.benchRender, {0, 86400, true},
              "draw that sea uncapped this long after one second of warm-up, print frames per second and "
              "milliseconds per frame, and quit")
        ->default_str("off");
    p.Flag("--uncapped", o.uncapped, "no vsync and no frame limit (for measuring)");
    p.Whole("--msaa", o.msaa, 0, 16, "samples per pixel, 0 for none; auto: 4, none on a software renderer")
        ->default_str("auto");
    p.Flag("--stats", o.stats, "print the frames per second every 5 s, and frame times, draw calls and start-up time at exit");
    auto* autoplay = p.Flag("--autoplay", o.autoplay, "the autoplay bot plays, printing a JSON line per finished level");
    p.Whole("--levels", o.autoplayLevels, 0, 100000,
            "with --autoplay: stop (printing a summary) once N levels are finished and the next one has loaded; 0: never");
    p.Seconds("--max-seconds", o.autoplayMaxSeconds, {0, 86400, true},
              "with --autoplay: restart a level that takes longer");
    p.Whole("--seed", o.seed, 0, UINT64_MAX, "random numbers from this seed")
        ->default_str("the clock");
    p.Flag("--trace-input", o.traceInput, "print a JSON line for every press and release of the finger");
    p.Flag("--mute", o.mute, "no sound (the audio device is not opened)");
    autoplay->excludes(demo);
    if (auto code = p.Parse(argc, argv, std::cout, std::cerr)) {
        // The page shows it too: a browser has no terminal.
        if (*code != 0) kv::ShowFailure(p.LastRefusal().message);
        exitCode = *code;
        return std::nullopt;
    }
    o.seeded = p.App().count("--seed") > 0;
    if (o.benchRender > 0) o.demo = o.uncapped = true;
    return o;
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
    std::string ended;  // why the run ended by itself, for the page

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
        // A phone's browser holds 60 frames a second by drawing fewer pixels when it must.
        ro.dynamicResolution = kv::MainLoopReturnsEarly();
        driver = std::make_unique<kv::RenderDriver>(ro);
        kv::Log::Info("korvessa: drawing with " + driver->Renderer().Description());
        gamepads = std::make_shared<kv::GamepadHaptics>();
        driver->Events().SetGamepads(gamepads.get());
        // A phone vibrates; a desktop rumbles its gamepads.
        if (kv::MainLoopReturnsEarly()) kv::Haptics::SetBackend(std::make_shared<kv::BrowserHaptics>());
        else kv::Haptics::SetBackend(gamepads);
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
            if (!driver->SaveScreenshot(opt.screenshot.string())) exitCode = 1;
            else std::cerr << "korvessa: wrote " << opt.screenshot.string() << "\n";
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
        kv::ReportPlaying(kv::Time::TimeScale() > 0);
        if (opt.benchRender > 0 && elapsed >= kBenchWarmUp) {
            benchWork.push_back(work);
            benchStats.drawCalls += rs.drawCalls;
            benchStats.triangles += rs.triangles;
            benchSeconds += dt;
            if (benchSeconds >= opt.benchRender) return false;
        }
        if (opt.quitAfter >= 0 && elapsed >= opt.quitAfter) {
            ended = "The time given by quit-after is up.";
            return false;
        }
        if (BotDone()) {
            ended = "The bot has played its " + std::to_string(summary.levels) + (summary.levels == 1 ? " level." : " levels.");
            return false;
        }
        driver->Pace(opt.uncapped ? 0 : kv::Time::TargetFrameRate());
        return true;
    }

    // Framebuffer pixels from the bottom-left, as the game sees them: the primary pointer, then each
    // finger that went down or up (several at once on a touch screen).
    void PrintPointer() {
        const char* phase = input->PointerPressedThisFrame() ? "down" : input->PointerReleasedThisFrame() ? "up" : nullptr;
        if (phase) {
            const kv::Vec2 at = input->PointerPosition();
            std::printf("{\"event\":\"pointer\",\"phase\":\"%s\",\"x\":%.1f,\"y\":%.1f,\"width\":%d,\"height\":%d,"
                        "\"timeScale\":%.2f}\n", phase, at.x, at.y, static_cast<int>(driver->FrameSize().x),
                        static_cast<int>(driver->FrameSize().y), kv::Time::TimeScale());
        }
        int held = 0;
        for (const kv::Touch& t : input->Touches()) held += t.held;
        for (const kv::Touch& t : input->Touches()) {
            for (const char* p : {t.pressed ? "down" : nullptr, t.released ? "up" : nullptr}) {
                if (!p) continue;
                std::printf("{\"event\":\"touch\",\"id\":%lld,\"phase\":\"%s\",\"x\":%.1f,\"y\":%.1f,\"width\":%d,"
                            "\"height\":%d,\"held\":%d}\n", static_cast<long long>(t.id), p, t.position.x, t.position.y,
                            static_cast<int>(driver->FrameSize().x), static_cast<int>(driver->FrameSize().y), held);
            }
        }
        std::fflush(stdout);
    }

    void PrintFramesPerSecond(double work, const kv::RenderStats& rs) {
        ++periodFrames;
        periodWork += work;
        const double period = Seconds(Clock::now() - periodStart);
        if (period < 5.0) return;
        const std::string scene = "assets/" + session->CurrentScenePath();
        std::printf("{\"event\":\"fps\",\"scene\":\"%s\",\"fps\":%.1f,\"frameMs\":%.2f,\"workMs\":%.2f,"
                    "\"drawCalls\":%d,\"triangles\":%d,\"width\":%d,\"height\":%d,\"pixelRatio\":%.2f,\"renderScale\":%.3f,"
                    "\"msaa\":%d,\"timeScale\":%.2f}\n",
                    scene.c_str(), periodFrames / period, period * 1e3 / periodFrames, periodWork * 1e3 / periodFrames,
                    rs.drawCalls, rs.triangles, static_cast<int>(driver->FrameSize().x),
                    static_cast<int>(driver->FrameSize().y), driver->PixelRatio(), driver->RenderScale(),
                    driver->GetWindow().Samples(), kv::Time::TimeScale());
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
        kv::ReportPlaying(false);
        if (!ended.empty()) kv::ShowEnded(ended);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const auto launch = Clock::now();
    int optionsExit = 0;
    const std::optional<Options> parsed = ParseOptions(argc, argv, optionsExit);
    if (!parsed) return optionsExit;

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
