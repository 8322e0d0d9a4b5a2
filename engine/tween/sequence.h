#pragma once
// Sequence: a handle to a timeline of tweens and callbacks that the tween service plays as one.
// Build it whole before it starts (it starts at its first advance, after its delay); a tween added as
// a step no longer runs on its own, and its start value is read when the timeline reaches it.

#include <cstdint>
#include <functional>

#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace kv {

class Object;
class TweenService;

class Sequence {
public:
    /// An empty handle: inactive, and every call on it does nothing.
    Sequence() = default;

    /// At the end of the timeline so far. Refused (logged) once the sequence has started, for a tween
    /// that is already a step, has started, or has ended.
    Sequence& Append(Tween tween);
    /// At the same time as the tween or callback added last (the start when there is none).
    Sequence& Join(Tween tween);
    /// At `atTime` seconds of the timeline; the timeline grows to hold it.
    Sequence& Insert(float atTime, Tween tween);
    /// Lengthens the timeline by `seconds` of nothing.
    Sequence& AppendInterval(float seconds);
    /// Runs `callback` when the timeline reaches its end so far (once per loop, going forward).
    Sequence& AppendCallback(std::function<void()> callback);

    /// Eases the whole timeline: the steps see the eased time. Linear unless set; eases that overshoot
    /// are held at the ends of the timeline.
    Sequence& SetEase(Ease ease);
    Sequence& SetDelay(float seconds);
    /// count -1 loops forever; 0 is taken as 1. Incremental is taken as Restart.
    Sequence& SetLoops(int count, LoopType type = LoopType::Restart);
    Sequence& OnComplete(std::function<void()> callback);
    /// Kills the sequence and its steps, without completing, once `object` is destroyed. Last one wins.
    Sequence& SetLink(Object& object);
    Sequence& SetUnscaled(bool unscaled = true);

    void Kill(bool complete = false);
    /// Plays the rest of the timeline at once (every step ends, every callback runs), then OnComplete.
    void Complete();
    bool IsActive() const;
    float Elapsed() const;
    /// The timeline's length in seconds (one loop, without the delay).
    float Duration() const;

    bool operator==(const Sequence&) const = default;

private:
    friend class TweenService;
    Sequence(TweenService* service, uint32_t index, uint32_t generation)
        : service_(service), index_(index), generation_(generation) {}
    Tween AsTween() const { return Tween(service_, index_, generation_); }

    TweenService* service_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace kv
