#pragma once
// --record and --replay in the window. A recorded game runs on whole-microsecond steps and prints the
// level lines its replay will print; a replayed one runs the recorded steps, shown as fast as they were
// played (times the replay speed), and ends where the recording ended.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/render_driver.h"
#include "game/replay/replay_session.h"

namespace Frames {

class RecordRun {
public:
    /// Starts writing `file`; call before the session starts. Throws kv::ReplayError when it cannot.
    /// `keepMinutes` > 0 (--record-last): the game is written beside it, into RecordingFile(file), and
    /// only at Stop into `file`, marked to be shown from the start of the level being played that many
    /// minutes before the end.
    RecordRun(GameCore::GameSession& session, const kv::ReplayHeader& header, std::filesystem::path file,
              double keepMinutes = 0);
    /// Where --record-last writes as the game goes: a crash leaves it there, readable to its last frame.
    static std::filesystem::path RecordingFile(const std::filesystem::path& file) {
        return std::filesystem::path(file.string() + ".recording");
    }
    /// The step the frame is to run with.
    static double Step(double dt) { return GameCore::Replay::RoundStep(dt); }
    void AfterFrame() { recording_.AfterFrame(); }
    /// Ends the file and prints the last lines; before the session is torn down.
    void Stop();

private:
    GameCore::Replay::Recording recording_;
    std::filesystem::path file_;
    double keepMinutes_;
};

class ReplayRun {
public:
    ReplayRun(GameCore::GameSession& session, kv::Replay replay, const std::filesystem::path& file, double speed);
    /// One replayed frame, paced; false once the recording's end is reached or the game went elsewhere
    /// (then `exitCode` is 2 and the reason is on stderr).
    bool Frame(kv::Runtime& runtime, kv::RenderDriver& driver, int& exitCode);
    /// Prints the last lines, if the replay was played to its end.
    void Stop();

private:
    /// Runs one recorded frame of `dt`; false (exitCode 2, the reason on stderr) when the game went elsewhere.
    bool Play(kv::Runtime& runtime, double dt, int& exitCode);

    GameCore::Replay::Playback playback_;
    uint64_t showFrom_ = 0;
    double speed_;
    bool ended_ = false;
    std::chrono::steady_clock::time_point due_ = std::chrono::steady_clock::now();
};

}  // namespace Frames
