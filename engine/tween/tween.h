#pragma once
// Tween: a handle to one running value animation of the tween service. A small value (pool slot and
// generation); it reads as inactive once its tween has ended, however it ended, and never reaches a
// reused slot. A handle must not outlive the runtime whose service made it.

#include <cstdint>
#include <functional>

#include "engine/tween/ease.h"

namespace kv {

class Object;
class TweenService;

/// How a looping tween goes round: back to its start, back and forth, or onward by its change each loop.
enum class LoopType { Restart, Yoyo, Incremental };

class Tween {
public:
    /// An empty handle: inactive, and every call on it does nothing.
    Tween() = default;

    Tween& SetEase(Ease ease);
    /// Seconds to wait before starting; the start value is read when the wait is over. Ignored once started.
    Tween& SetDelay(float seconds);
    /// count -1 loops forever; 0 is taken as 1. Inside a sequence a step cannot loop forever (taken as 1).
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    /// Runs once when the tween reaches its end (not when it is killed); replaces an earlier callback.
    Tween& OnComplete(std::function<void()> callback);
    /// Kills the tween, without completing it, once `object` is destroyed. The last link set wins.
    Tween& SetLink(Object& object);
    /// Real time instead of game time, so it runs on while the time scale is 0. Ignored inside a sequence.
    Tween& SetUnscaled(bool unscaled = true);
    /// The end given is an offset from the start value read at start (Euler angles for rotations).
    /// Ignored once started; means nothing for look-at and shakes.
    Tween& SetRelative(bool relative = true);

    /// Writes only where it ends, leaving its in-between values out: for what only the eye sees between
    /// the ends while nothing draws the frames. It still reads its start value when it starts, ends in
    /// the same frame and writes the same end. Where it stands is written first when it is killed, and
    /// when another tween starts on the value it writes (its placement's position, rotation or scale,
    /// or what SetWrites declares). Game code that reads the value in between (any other getter
    /// included) sees the last write. Ignored inside a sequence.
    Tween& SetEndsOnly(bool endsOnly = true);

    /// For turns (Rotate, LocalRotate, LookAt) whose in-between rotations are only seen: they are made
    /// as a normalised blend of the two ends (Quat::SlerpPath::BlendAt), the same path at a slightly
    /// uneven pace, without the sines. The ends are exact as ever.
    Tween& SetSeenBetween(bool seen = true);

    /// Declares that the setter writes the whole of `value` (a label's colour, say), as a placement tween
    /// writes its position, rotation or scale: while a newer running tween writes the same value, this one
    /// writes nothing (the newer one's write would cover it), and a tween starting on it reads what the
    /// frame's writes would have left. Set it before the tween starts.
    Tween& SetWrites(const void* value);

    /// Ends the tween; with `complete` it first jumps to its end as Complete() does.
    void Kill(bool complete = false);
    /// Jumps to the end: the final value is written and OnComplete runs. A looping-forever tween ends at
    /// the end of its current loop. Does nothing to a step of a sequence (complete the sequence).
    void Complete();
    /// Created and not yet ended (a step counts as active while its sequence is).
    bool IsActive() const;
    /// Seconds of its own time since it started (after its delay), loops included; 0 when inactive.
    float Elapsed() const;

    bool operator==(const Tween&) const = default;

private:
    friend class TweenService;
    friend class Sequence;
    Tween(TweenService* service, uint32_t index, uint32_t generation)
        : service_(service), index_(index), generation_(generation) {}

    TweenService* service_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace kv
