#pragma once
// Recording a game and playing a recording back, as the programs do it: what a replay's header holds
// (the starting save, the seed, the build list, the assets' fingerprints), the refusal of a replay made
// on other assets, and the run that plays one to its end, headless, printing the recorded game's lines.
//
//   Recording rec(session, header, "game.kvr");   // before session.Start()
//   ... each frame: session.Frame(Recording::Step(dt)); rec.AfterFrame();
//   rec.End();

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/replay_file.h"
#include "engine/input/replay_tap.h"
#include "game/autoplay/report_lines.h"
#include "game/game_session.h"
#include "game/replay/level_watch.h"

namespace GameCore::Replay {

/// Every asset file that play reads (all but sprites/ and bench/), as (path relative to the folder,
/// 16 hex digits of its hash), in path order.
std::vector<std::pair<std::string, std::string>> AssetFileHashes(const std::filesystem::path& assets);
/// One hash over those (16 hex digits).
std::string CombinedFingerprint(const std::vector<std::pair<std::string, std::string>>& files);

/// The header of a game about to start: the save file now in `dataFolder` (if any), the seed, the
/// session's build list and the assets' fingerprints. Throws kv::AssetError for an unreadable build list.
kv::ReplayHeader MakeHeader(const std::string& program, uint64_t seed, const GameSessionOptions& options,
                            const std::string& level = "");

/// Throws kv::ReplayError ("file: assets: ... differs ...") when the replay was made on other assets or
/// another build list than these.
void CheckFits(const kv::Replay& replay, const std::filesystem::path& assets, const std::string& file);

/// The summary line of a recorded game: the counts, without the wall-clock figures that differ run to run.
std::string ReplaySummaryLine(const Autoplay::RunSummary& summary);

/// The window's time steps rounded to whole microseconds: the replay stores them in a few bits, and the
/// recorded game runs on the rounded ones, so its replay runs on the very same.
double RoundStep(double dt);

/// Where a scene began in a recording: its first frame, the seconds played before it, its path.
struct SceneStart {
    uint64_t frame = 0;
    double seconds = 0;
    std::string scene;
};

/// A game being recorded: the recorder on the session's input and the level lines of what is played.
class Recording {
public:
    /// Starts writing `file`. Throws kv::ReplayError when it cannot be written.
    Recording(GameSession& session, const kv::ReplayHeader& header, const std::filesystem::path& file);
    ~Recording();
    /// After every session frame.
    void AfterFrame();
    /// Ends the file; `print` gets the last level's line (if one was being played) and the summary.
    void End(const std::function<void(const std::string&)>& print);
    /// Gets each level_end line as its level is left.
    void OnLine(std::function<void(const std::string&)> print) { print_ = std::move(print); }
    uint64_t Bytes() const { return recorder_.Writer().BytesWritten(); }
    uint64_t Frames() const { return recorder_.Frames(); }
    /// Seconds of play recorded so far (the sum of the frames' steps).
    double Seconds() const { return summary_.simulatedSeconds; }
    /// Every scene that began while recording (the first is the one the game started in), in order.
    const std::vector<SceneStart>& SceneStarts() const { return starts_; }

private:
    GameSession& session_;
    kv::ReplayRecorder recorder_;
    std::vector<SceneStart> starts_;
    uint64_t activations_ = 0;
    LevelWatch watch_;
    Autoplay::RunSummary summary_;
    std::function<void(const std::string&)> print_;
    bool ended_ = false;
};

/// A replay made ready to play: read, checked against the assets, its save written into `dataFolder`
/// and the random stream seeded. Throws kv::ReplayError naming the file and the field.
struct PreparedReplay {
    kv::Replay replay;
    GameSessionOptions options;
};
PreparedReplay PrepareReplay(const std::filesystem::path& file, const std::filesystem::path& assets,
                             const std::filesystem::path& dataFolder);

/// --record-last: writes the whole recording `recording` into `dest`, marked to be shown from the start of
/// the scene that was being played `keepSeconds` before the recording's end (`starts`, `total`: as the
/// Recording gave them). A replay always begins at the game's start, so the frames before are kept and
/// played unseen. Returns the frame it is shown from. Throws kv::ReplayError.
uint64_t KeepLast(const std::filesystem::path& recording, const std::filesystem::path& dest, double keepSeconds,
                  const std::vector<SceneStart>& starts, double total);

/// A prepared replay on a session: the player on its input and the level lines of what is played.
class Playback {
public:
    Playback(GameSession& session, kv::Replay replay, std::string file);
    ~Playback();
    bool Done() const { return player_.Done(); }
    double NextDt() const { return player_.NextDt(); }
    /// After every session frame. Throws kv::ReplayError once the game has gone elsewhere than recorded.
    void AfterFrame();
    /// `print` gets the last level's line and the summary, as the recording printed them.
    void End(const std::function<void(const std::string&)>& print);
    void OnLine(std::function<void(const std::string&)> print) { print_ = std::move(print); }
    const kv::ReplayPlayer& Player() const { return player_; }

private:
    GameSession& session_;
    kv::ReplayPlayer player_;
    std::string file_;
    LevelWatch watch_;
    Autoplay::RunSummary summary_;
    std::function<void(const std::string&)> print_;
};

/// Plays the replay headless to where it ended, each line to `print`. Returns 0, or 2 (after printing
/// the reason to `error`) for a replay refused or one that went elsewhere. Needs a fresh process (or
/// the game's process-wide state reset).
int PlayHeadless(const std::filesystem::path& file, const std::filesystem::path& assets,
                 const std::function<void(const std::string&)>& print, std::string& error);

}  // namespace GameCore::Replay
