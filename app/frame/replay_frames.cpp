#include "app/frame/replay_frames.h"

#include <cstdio>
#include <iostream>
#include <thread>

namespace Frames {
namespace {
void Print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}
}  // namespace

RecordRun::RecordRun(GameCore::GameSession& session, const kv::ReplayHeader& header, std::filesystem::path file) :
    recording_(session, header, file), file_(std::move(file)) {
    recording_.OnLine(Print);
}

void RecordRun::Stop() {
    recording_.End(Print);
    std::fprintf(stderr, "korvessa: recorded %llu frames into %s (%llu bytes)\n",
                 static_cast<unsigned long long>(recording_.Frames()), file_.string().c_str(),
                 static_cast<unsigned long long>(recording_.Bytes()));
}

ReplayRun::ReplayRun(GameCore::GameSession& session, kv::Replay replay, const std::filesystem::path& file, double speed) :
    playback_(session, std::move(replay), file.string()), speed_(speed) {
    playback_.OnLine(Print);
}

bool ReplayRun::Frame(kv::Runtime& runtime, kv::RenderDriver& driver, int& exitCode) {
    if (playback_.Done()) {
        ended_ = true;
        return false;
    }
    const double dt = playback_.NextDt();
    try {
        runtime.Frame(dt);
        playback_.AfterFrame();
    } catch (const kv::ReplayError& e) {
        std::cerr << "korvessa: " << e.what() << "\n";
        exitCode = 2;
        return false;
    }
    driver.Present();
    due_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(dt / speed_));
    const auto now = std::chrono::steady_clock::now();
    if (now < due_) std::this_thread::sleep_until(due_);
    else due_ = now;  // behind: go on from here rather than race to catch up
    return true;
}

void ReplayRun::Stop() {
    if (ended_) playback_.End(Print);
}

}  // namespace Frames
