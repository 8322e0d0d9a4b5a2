#pragma once
// The two ends of a replay on the input system's tap: the recorder writes each frame's time step and
// input down as the frame samples it; the player puts a recording's input in its place, frame by frame,
// so that a replayed game runs exactly the code a player's does. Both take a fingerprint of the game's
// state at the same moment of the same frames, so a replay that goes elsewhere is caught at once.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/input/input_system.h"
#include "engine/input/replay_file.h"

namespace kv {

/// Objects a state check passes over (the interface, whose animations follow play and do not steer it).
using StateCheckSkip = bool (*)(const SceneObject&);

/// What the game's state comes to at a frame's input step: the shared random stream, the clocks and
/// where every active object stands (but those `skip` names). Two runs that agree here have played alike
/// so far.
uint64_t GameStateCheck(const Runtime& runtime, StateCheckSkip skip = nullptr);

/// Frames between two state checks.
inline constexpr uint64_t kReplayCheckEvery = 30;

class ReplayRecorder : public InputTap {
public:
    explicit ReplayRecorder(std::unique_ptr<ReplayWriter> writer, StateCheckSkip skip = nullptr) :
        writer_(std::move(writer)), skip_(skip) {}
    /// Writes the frame down: its time step (the runtime's, already set), its events, the screen size
    /// when it changed, and now and then a state check.
    void Sampling(InputSystem& input, std::vector<InputEvent>& events) override;
    ReplayWriter& Writer() { return *writer_; }
    const ReplayWriter& Writer() const { return *writer_; }
    uint64_t Frames() const { return frames_; }

private:
    std::unique_ptr<ReplayWriter> writer_;
    StateCheckSkip skip_;
    uint64_t frames_ = 0;
    Vec2 size_{-1, -1};
};

class ReplayPlayer : public InputTap {
public:
    explicit ReplayPlayer(Replay replay, StateCheckSkip skip = nullptr) : replay_(std::move(replay)), skip_(skip) {}
    /// Every frame has been played (the game is where the recording ended).
    bool Done() const { return next_ >= replay_.frames.size(); }
    /// The time step to run the next frame with. Only while !Done().
    double NextDt() const { return replay_.frames[next_].dt; }
    /// Puts the recorded frame's events in place of whatever was fed, sets the recorded screen size and
    /// compares the state check; a mismatch is kept in Divergence and the frame plays on.
    void Sampling(InputSystem& input, std::vector<InputEvent>& events) override;
    /// Empty while the game plays as recorded; else which frame went elsewhere first.
    const std::string& Divergence() const { return divergence_; }
    const Replay& Recording() const { return replay_; }
    uint64_t FramesPlayed() const { return next_; }

private:
    Replay replay_;
    StateCheckSkip skip_;
    size_t next_ = 0;
    Vec2 size_{-1, -1};
    std::string divergence_;
};

}  // namespace kv
