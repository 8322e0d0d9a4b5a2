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
#include "app/frame/autoplay_run.h"
#include "app/frame/frame_sample.h"
#include "app/frame/frame_stats.h"
#include "app/frame/input_trace.h"
#include "app/frame/render_bench.h"
#include "app/frame/replay_frames.h"
#include "app/frame/screenshot_after.h"
#include "app/frame/watch_files.h"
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
#include "game/game_flow/pause_menu.h"
#include "game/game_session.h"
#include "game/replay/level_start.h"
#include "game/replay/replay_session.h"
#include "game/save_system/save_manager.h"

namespace {

volatile std::sig_atomic_t quitSignal = 0;
void OnSignal(int) { quitSignal = 1; }

// --record-last on a crash: the whole game, written frame by frame beside the file, takes the file's
// name (rename is safe in a signal handler; nothing else is done there), then the signal goes on.
char crashFrom[4096], crashTo[4096];
void OnCrash(int sig) {
    std::rename(crashFrom, crashTo);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
void KeepRecordingOnCrash(const std::filesystem::path& from, const std::filesystem::path& to) {
    const std::string a = from.string(), b = to.string();
    if (a.size() >= sizeof crashFrom || b.size() >= sizeof crashTo) return;
    std::snprintf(crashFrom, sizeof crashFrom, "%s", a.c_str());
    std::snprintf(crashTo, sizeof crashTo, "%s", b.c_str());
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) std::signal(sig, OnCrash);
}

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
    std::filesystem::path record, replay;
    double recordLastMinutes = 0;  // 0: the whole game
    double replaySpeed = 1;
    std::string level;
    bool watch = false;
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
    auto* record = p.Path("--record", o.record, "FILE",
                          "write the game as it is played into FILE, a replay (docs/replay-format.md)");
    auto* recordLast = p.Real("--record-last", o.recordLastMinutes, {0, 24 * 60, true}, "a number of minutes", "MINUTES",
                              "with --record: write FILE only as the game quits (or crashes), shown from the start of "
                              "the level being played MINUTES before the end; the frames before it are kept and "
                              "played unseen, since a replay begins at the game's start")
                           ->needs(record)
                           ->default_str("off");
    auto* replay = p.Path("--replay", o.replay, "FILE", "play the replay FILE back, to where it ended, then quit");
    p.Real("--replay-speed", o.replaySpeed, {0, 100, true}, "a speed factor", "X", "with --replay: play X times as fast as recorded")
        ->needs(replay);
    auto* level = p.Text("--level", o.level, "NAME",
                         "start at the level NAME (Level07, or its scene's path) on a throwaway save, never the player's");
    auto* watch = p.Flag("--watch", o.watch,
                         "load the level again whenever a file it is made from changes (scene, template, data asset, "
                         "navigation bake); a file that no longer loads shows its error until it is mended");
    autoplay->excludes(demo);
    watch->excludes(replay);
    watch->excludes(record);
    watch->excludes(demo);
    watch->excludes(autoplay);
    replay->excludes(record);
    replay->excludes(recordLast);
    replay->excludes(autoplay);
    replay->excludes(level);
    replay->excludes(demo);
    record->excludes(demo);
    level->excludes(demo);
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

using Frames::Clock;
using Frames::Seconds;

// The busy sea the demo and the render benchmark draw: a level-like scene of its own build list.
constexpr const char* kBenchList = "bench/build_list.json";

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
    kv::Runtime* runtime = nullptr;
    kv::InputSystem* input = nullptr;
    Clock::time_point last, loopStart;
    std::optional<Clock::time_point> quitAsked;  // the window's close or Escape, for --stats
    double elapsed = 0;
    int exitCode = 0;
    std::string ended;  // why the run ended by itself, for the page

    // What the options ask of the frames besides the game; each is there only when asked for.
    std::unique_ptr<Frames::AutoplayRun> autoplay;
    std::unique_ptr<Frames::FrameStats> stats;
    std::unique_ptr<Frames::RenderBench> bench;
    std::optional<Frames::ScreenshotAfter> screenshot;
    std::unique_ptr<Frames::RecordRun> recording;
    std::unique_ptr<Frames::ReplayRun> replay;
    std::unique_ptr<Frames::WatchFiles> watch;
    bool refused = false;  // Start failed on a bad option's value (exit 2)

    /// Throws (after printing nothing) when the window, the font or the game cannot start.
    void Start() {
        std::optional<GameCore::Replay::PreparedReplay> prepared;
        if (!opt.replay.empty()) {
            // Its own throwaway folder holds the recorded save; the player's is never read.
            prepared = GameCore::Replay::PrepareReplay(opt.replay, opt.assets, demoData.emplace().path);
        }
        kv::RenderDriverOptions ro;
        ro.width = opt.width;
        ro.height = opt.height;
        // The recorded screen, so the replay is seen as it was played.
        if (prepared && !prepared->replay.frames.empty() && prepared->replay.frames[0].resized) {
            ro.width = static_cast<int>(prepared->replay.frames[0].screenSize.x);
            ro.height = static_cast<int>(prepared->replay.frames[0].screenSize.y);
        }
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
        // The player's own settings and the music; the demo keeps the defaults.
        so.playerSettings = !opt.demo;
        if (opt.demo) {
            kv::Log::SetStderrLevel(kv::LogLevel::Warning);
            so.buildList = kBenchList;
            // The demo's save is its own: a player's progress is never touched.
            if (opt.dataDir.empty()) so.dataFolder = demoData.emplace().path;
        }
        if (prepared) {
            so = prepared->options;
        } else if (!opt.level.empty()) {
            if (opt.dataDir.empty()) so.dataFolder = demoData.emplace().path;
            try {
                GameCore::Replay::WriteSaveAtLevel(so.dataFolder, so.assets.empty() ? GameCore::GameSession::DefaultAssetsFolder() : so.assets,
                                                   so.buildList, opt.level);
            } catch (const std::runtime_error&) {
                refused = true;
                throw;
            }
        }
        // A loader thread finishes when it finishes: a recorded game builds its scenes in its own frames.
        if (!opt.record.empty()) so.threadedLoading = false;
        const kv::ReplayHeader header =
            opt.record.empty() ? kv::ReplayHeader{} : GameCore::Replay::MakeHeader("korvessa", opt.seed, so, opt.level);
        session = std::make_unique<GameCore::GameSession>(so);
        driver->Attach(session->Runtime());
        if (!opt.record.empty()) recording = std::make_unique<Frames::RecordRun>(*session, header, opt.record, opt.recordLastMinutes);
        if (prepared) replay = std::make_unique<Frames::ReplayRun>(*session, std::move(prepared->replay), opt.replay, opt.replaySpeed);
        if (opt.autoplay) {
            autoplay = std::make_unique<Frames::AutoplayRun>(*session, opt.autoplayLevels, opt.autoplayMaxSeconds, !recording);
        }
        session->Start();
        runtime = &session->Runtime();
        // A hidden page may be ended without another frame: save now (and pause the player's level).
        if (!opt.demo) {
            const bool pauses = !autoplay && !recording && !replay;
            kv::OnPageHidden([pauses] {
                if (pauses) GameCore::PauseMenu::PauseFromPlatform();
                try {
                    QuenlowGames::SaveSystem::SaveManager::SaveLocal();
                } catch (const std::exception& e) {
                    kv::Log::Error(std::string("korvessa: saving as the page was hidden: ") + e.what());
                }
            });
        }
        input = &runtime->GetService<kv::InputSystem>();
        if (opt.watch) watch = std::make_unique<Frames::WatchFiles>(*session);
        if (opt.stats) stats = std::make_unique<Frames::FrameStats>(launch, opt.demo ? std::string() : session->CurrentScenePath());
        if (opt.benchRender > 0) bench = std::make_unique<Frames::RenderBench>(opt.benchRender);
        if (!opt.screenshot.empty()) screenshot.emplace(opt.screenshot, opt.screenshotAfter);
        // The demo's start menu waits for a first touch, as a level's does: one tap starts the fight.
        if (opt.demo) {
            const kv::Vec2 size = driver->FrameSize();
            input->FeedPointerDown({size.x * 0.5f, size.y * 0.5f});
        }
        last = loopStart = Clock::now();
    }

    /// One frame; false when the game is to stop.
    bool Frame() {
        const auto frameStart = Clock::now();
        // The bot's touches replace the window's, and a replay's are the recording's alone.
        const kv::PumpResult events = driver->Pump(autoplay || replay ? nullptr : input);
        if (events.quit || quitSignal) return Quit();
        if (replay) {
            if (events.escape) return Quit();
            const bool going = replay->Frame(*runtime, *driver, exitCode);
            if (!going && exitCode == 0) ended = "The replay has played to its end.";
            return going;
        }
        // Escape opens the pause panel (and closes it again) where there is a level to pause.
        if (events.escape && !EscapePauses()) return Quit();
        // A phone going to the background pauses and writes the save (the game may be killed there).
        if (events.backgrounded && !opt.demo) {
            if (!autoplay && !recording) GameCore::PauseMenu::PauseFromPlatform();
            QuenlowGames::SaveSystem::SaveManager::SaveLocal();
        }

        // A recorded game runs on the steps its file holds.
        const double dt = recording ? Frames::RecordRun::Step(Seconds(frameStart - last)) : Seconds(frameStart - last);
        last = frameStart;
        elapsed += dt;
        if (autoplay) autoplay->BeforeFrame(dt);
        // The demo's first tap is lifted after one frame, as a finger would be.
        if (opt.demo && elapsed > 0 && elapsed == dt) input->FeedPointerUp({0, 0});
        if (watch) watch->BeforeFrame();
        runtime->Frame(dt);
        if (recording) recording->AfterFrame();

        // Read back before Present, while the frame is still in the back buffer.
        if (screenshot && screenshot->Due(elapsed)) {
            if (!screenshot->Take(*driver)) exitCode = 1;
            return false;
        }
        driver->Present();
        const Frames::FrameSample frame{dt, Seconds(Clock::now() - frameStart), driver->Renderer().Stats()};
        const Frames::FrameView view{driver->FrameSize(), driver->PixelRatio(), driver->RenderScale(),
                                     driver->Samples()};
        if (stats) stats->Add(frame, session->CurrentScenePath(), view, kv::Time::TimeScale());
        if (autoplay) autoplay->AfterFrame();
        if (opt.traceInput) Frames::TraceInput(*input, view.size);
        kv::ReportPlaying(kv::Time::TimeScale() > 0);
        if (bench && bench->Add(frame, elapsed)) return false;
        if (opt.quitAfter >= 0 && elapsed >= opt.quitAfter) {
            ended = "The time given by quit-after is up.";
            return false;
        }
        if (autoplay && autoplay->Done()) {
            const int n = autoplay->LevelsPlayed();
            ended = "The bot has played its " + std::to_string(n) + (n == 1 ? " level." : " levels.");
            return false;
        }
        driver->Pace(opt.uncapped ? 0 : kv::Time::TargetFrameRate());
        return true;
    }

    /// Escape where a level can be paused: pauses or resumes it. False where it quits instead (the loading
    /// screen, the bot's and the demo's runs, and a recording, whose file holds touches, not keys).
    bool EscapePauses() {
        if (autoplay || recording || opt.demo || !kv::FindFirst<GameCore::PauseMenu>()) return false;
        GameCore::PauseMenu::TogglePauseFromPlatform();
        return true;
    }

    bool Quit() {
        quitAsked = Clock::now();
        return false;
    }

    void Stop() {
        kv::OnPageHidden(nullptr);
        const double runSeconds = Seconds(Clock::now() - loopStart);
        driver->Detach(*runtime);
        if (bench) bench->Report(*driver);
        // The bot goes before the game it plays.
        if (autoplay) autoplay->StopBot();
        if (recording) recording->Stop();
        if (replay) replay->Stop();
        recording.reset();
        replay.reset();
        watch.reset();
        session.reset();
        demoData.reset();
        kv::Haptics::SetBackend(nullptr);
        kv::Audio::SetBackend(nullptr);
        if (autoplay) autoplay->PrintSummary(runSeconds);
        if (stats) stats->Report(runSeconds);
        if (stats && quitAsked) {
            std::fprintf(stderr, "korvessa: quit in %.0f ms from the request, the save included\n",
                         1000 * Seconds(Clock::now() - *quitAsked));
        }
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
    Options options = *parsed;
    // A recording needs its seed written down: one from the system when none was given.
    if (!options.record.empty() && !options.seeded) {
        options.seed = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
        options.seeded = true;
    }
    if (options.recordLastMinutes > 0) KeepRecordingOnCrash(Frames::RecordRun::RecordingFile(options.record), options.record);
    if (options.seeded) kv::Random::Seed(options.seed);
    else kv::Random::SeedFromClock();
    kv::RegisterRenderTypes();
    kv::ConnectPersistentStorage();

    auto app = std::make_shared<App>();
    app->opt = options;
    app->launch = launch;
    try {
        kv::FontAtlas::Shared();
        app->Start();
    } catch (const kv::ReplayError& e) {
        // A replay that does not fit these assets, or a damaged one: refused, as a bad option is.
        std::cerr << "korvessa: " << e.what() << "\n";
        kv::ShowFailure(e.what());
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "korvessa: " << e.what() << "\n";
        kv::ShowFailure(e.what());
        return app->refused ? 2 : 1;
    }
    kv::RunMainLoop([app] { return app->Frame(); }, [app] { app->Stop(); });
    // In a browser the frames have not run yet; the page goes on after main returns.
    return app->exitCode;
}
