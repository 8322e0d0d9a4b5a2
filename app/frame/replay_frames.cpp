/*
 * Drives a game's recording to a file and the playback of one. RecordRun passes the recording's
 * lines to stdout and, when only the last minutes are wanted, cuts them out of the whole recording
 * at Stop. ReplayRun::Frame plays one recorded step per call, or a batch while the frames are
 * still unseen, and paces the shown ones by a due time.
 */
#include "app/frame/replay_frames.h"

#include <cstdio>
#include <iostream>
#include <thread>

#include "engine/platform/main_loop.h"

namespace Frames {
namespace {
void Print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}
}  // namespace

// With keepMinutes above 0 the whole game goes to RecordingFile(file), and file_ names the shorter
// result. recording_ must be initialised before file_, which moves from the same argument.
RecordRun::RecordRun(GameCore::GameSession& session, const kv::ReplayHeader& header, std::filesystem::path file,
                     double keepMinutes) :
    recording_(session, header, keepMinutes > 0 ? RecordingFile(file) : file), file_(std::move(file)),
    keepMinutes_(keepMinutes) {
    recording_.OnLine(Print);
}

void RecordRun::Stop() {
    recording_.End(Print);
    if (keepMinutes_ <= 0) {
        std::fprintf(stderr, "korvessa: recorded %llu frames into %s (%llu bytes)\n",
                     static_cast<unsigned long long>(recording_.Frames()), file_.string().c_str(),
                     static_cast<unsigned long long>(recording_.Bytes()));
        return;
    }
    const std::filesystem::path whole = RecordingFile(file_);
    try {
        // The limit is passed in seconds, so 2 minutes become 120. The whole recording is removed
        // only after this returns; if it throws, that file stays and the handler names it.
        const uint64_t from = GameCore::Replay::KeepLast(whole, file_, keepMinutes_ * 60, recording_.SceneStarts(),
                                                         recording_.Seconds());
        std::error_code ec;
        std::filesystem::remove(whole, ec);
        std::string scene;
        for (const auto& s : recording_.SceneStarts()) {
            // Only a scene starting exactly at `from` gives its name; otherwise the message says
            // "the start".
            if (s.frame == from) scene = s.scene;
        }
        std::fprintf(stderr, "korvessa: kept the game's last %g minutes in %s: shown from frame %llu of %llu (%s)\n",
                     keepMinutes_, file_.string().c_str(), static_cast<unsigned long long>(from),
                     static_cast<unsigned long long>(recording_.Frames()), scene.empty() ? "the start" : scene.c_str());
    } catch (const std::exception& e) {
        std::cerr << "korvessa: --record-last: " << e.what() << " (the whole game stays in " << whole.string() << ")\n";
    }
}

ReplayRun::ReplayRun(GameCore::GameSession& session, kv::Replay replay, const std::filesystem::path& file, double speed) :
    playback_(session, std::move(replay), file.string()), speed_(speed) {
    playback_.OnLine(Print);
    showFrom_ = playback_.Player().Recording().header.showFrom;
    if (showFrom_ > 0) {
        std::fprintf(stderr, "korvessa: %s: playing its first %llu frames unseen, to where its kept minutes begin\n",
                     file.string().c_str(), static_cast<unsigned long long>(showFrom_));
    }
}

// Turns a ReplayError into exit code 2 and false; other exceptions pass through.
bool ReplayRun::Play(kv::Runtime& runtime, double dt, int& exitCode) {
    try {
        runtime.Frame(dt);
        playback_.AfterFrame();
        return true;
    } catch (const kv::ReplayError& e) {
        std::cerr << "korvessa: " << e.what() << "\n";
        exitCode = 2;
        return false;
    }
}

bool ReplayRun::Frame(kv::Runtime& runtime, kv::RenderDriver& driver, int& exitCode) {
    if (playback_.Done()) {
        // Set only here, so a replay stopped early or by an error never reaches End in Stop.
        ended_ = true;
        return false;
    }
    const double dt = playback_.NextDt();
    if (!Play(runtime, dt, exitCode)) return false;
    // The frames before the kept minutes run unseen, as many as fit in a few hundredths of a second (the
    // window, or the page's animation frame, stays responsive).
    if (playback_.Player().FramesPlayed() < showFrom_) {
        // The limit is checked between frames, so one slow frame can overrun the 30 ms.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
        while (playback_.Player().FramesPlayed() < showFrom_ && !playback_.Done() && std::chrono::steady_clock::now() < until) {
            if (!Play(runtime, playback_.NextDt(), exitCode)) return false;
        }
        // Restarts the schedule, so time spent on unseen frames is not owed by the first shown
        // one.
        due_ = std::chrono::steady_clock::now();
        return true;
    }
    driver.Present();
    // A step of 0.016 s at speed 2 is due 8 ms later. Adding to due_ rather than to the current
    // time keeps small sleep errors from piling up.
    due_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(dt / speed_));
    const auto now = std::chrono::steady_clock::now();
    // A browser paces the frames itself: sleeping there would hold the page.
    if (kv::MainLoopReturnsEarly()) due_ = now;
    else if (now < due_) std::this_thread::sleep_until(due_);
    else due_ = now;  // behind: go on from here rather than race to catch up
    return true;
}

void ReplayRun::Stop() {
    if (ended_) playback_.End(Print);
}

}  // namespace Frames
