#pragma once
// A recorded game: what it started from, and every frame's time step and input, so that the same game
// can be played again exactly. The bytes are laid out as docs/replay-format.md says; ReplayWriter writes
// them as the game goes, so a game that is killed leaves a file readable up to its last whole frame.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input/input_system.h"
#include "engine/math/vec2.h"

namespace kv {

/// The format this build writes and the only one it reads.
inline constexpr uint32_t kReplayFormatVersion = 2;
/// Positions on this grid (steps per pixel) take a byte or two; others take five.
inline constexpr double kReplayPositionSteps = 4.0;

struct ReplayHeader {
    /// What recorded it ("korvessa", "korvessa-autoplay"), for whoever reads the file.
    std::string program;
    uint64_t seed = 0;
    /// The save file's bytes as the game began; empty: there was none (a fresh game).
    std::string saveFile;
    /// The build list, relative to the assets folder, and its scenes in order.
    std::string buildList;
    std::vector<std::string> scenes;
    /// A hash over every asset file play reads, and each file's own (relative path, 16 hex digits).
    std::string assetsFingerprint;
    std::vector<std::pair<std::string, std::string>> assetFiles;
    /// The level the game was started at (korvessa --level), or empty.
    std::string level;
    /// The first frame a viewer is meant to see (--record-last: where the kept minutes begin); the frames
    /// before it are played unseen. 0: all of them.
    uint64_t showFrom = 0;
};

/// One frame as recorded: its time step and the input it sampled.
struct ReplayFrame {
    double dt = 0;
    std::vector<InputEvent> events;
    /// The screen's size changed before this frame (the first frame always has it).
    bool resized = false;
    Vec2 screenSize{};
    /// A fingerprint of the game's state at this frame's input step, taken every so many frames.
    bool checked = false;
    uint64_t check = 0;
};

struct Replay {
    ReplayHeader header;
    std::vector<ReplayFrame> frames;
    /// The recording was closed (its game ended); false: it was cut off (a crash or a kill).
    bool ended = false;
};

/// A replay that cannot be read or played here: "file: field: what".
class ReplayError : public std::runtime_error {
public:
    ReplayError(const std::string& file, const std::string& field, const std::string& what) :
        std::runtime_error(file + ": " + field + ": " + what) {}
};

/// Reads a whole replay. Throws ReplayError, naming the file and the field, for a file that is not a
/// replay, is of another format version, or is damaged; a file cut short after a whole frame is read up
/// to that frame (`ended` false).
Replay ReadReplay(const std::filesystem::path& file);
/// The same from bytes in memory; `name` stands for the file in messages.
Replay ParseReplay(std::string_view bytes, const std::string& name);

/// Writes a replay as its game goes: the header at once, then each frame flushed as it comes.
class ReplayWriter {
public:
    /// Creates (or replaces) the file and writes the header. Throws ReplayError when it cannot.
    ReplayWriter(const std::filesystem::path& file, const ReplayHeader& header);
    /// Ends the file, as End does.
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    /// Appends one frame and flushes it to the file. A write that fails is logged once; later frames
    /// are dropped (the game goes on).
    void WriteFrame(const ReplayFrame& frame);
    /// Marks the recording as ended and closes the file; later frames are dropped. Harmless twice.
    void End();
    /// Bytes in the file so far.
    uint64_t BytesWritten() const { return written_; }
    const std::filesystem::path& Path() const { return path_; }

private:
    void Put(const std::string& bytes);

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    uint64_t written_ = 0;
    uint32_t crc_ = 0;  // of the frame records from the last check on
    // What each frame is coded against: the previous frame's values.
    double lastDt_ = 0;
    int64_t lastX_ = 0, lastY_ = 0;
};

/// The codec's pieces, for the writer, the reader and their tests.
namespace replay_detail {
uint32_t Crc32(uint32_t crc, std::string_view bytes);
}  // namespace replay_detail

}  // namespace kv
