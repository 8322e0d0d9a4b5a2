#pragma once
// The pooled record behind every tween and sequence handle. Engine use only.

#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/quat.h"
#include "engine/math/rgba.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace kv {

class Placement;

namespace detail {

enum class TweenKind : uint8_t {
    Float, Vec2, Vec3, Rgba,                  // through a getter and a setter
    Move, LocalMove, MoveY, LocalMoveY, Scale,  // placement values
    Rotate, LocalRotate, LookAt, Shake,        // placement rotations
    Callback,                                  // a sequence's callback step
    Sequence,
};

enum class TweenState : uint8_t { Free, Waiting, Running, Dead };

template <class T>
struct TweenChannel {
    std::function<T()> get;
    std::function<void(T)> set;
};

struct StepRef {
    uint32_t index = 0;
    uint32_t generation = 0;
};

/// Seconds given as a float, taken at their decimal value (0.3f is 0.3, not 0.30000001), so that a
/// 0.3 s tween stepped at 0.1 s ends on the third frame. Negative and non-finite values give 0.
double SecondsOf(float seconds);

/// One pooled tween or sequence. Engine use only.
struct TweenRecord {
    uint32_t generation = 1;
    TweenState state = TweenState::Free;
    TweenKind kind = TweenKind::Float;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    int loops = 1;  // -1: forever
    bool started = false;
    bool unscaled = false;
    bool relative = false;
    bool hasLink = false;
    bool hasTarget = false;
    bool stepDone = false;  // a step's end reached in this loop of its sequence
    bool endsOnly = false;  // in-between values are left out
    bool deferred = false;  // in-between values left out since its last write
    // What every frame reads comes first, together.
    int64_t parent = -1;  // the sequence a step belongs to
    double duration = 0;
    double elapsed = 0;
    Ref<Object> link;    // ends the tween when destroyed
    Ref<Object> target;  // whose placement is written; a dead target is never touched

    const void* deferKey = nullptr;  // whose deferred list holds it (its link may die meanwhile)
    double deferSpan = 0;            // while deferred: duration x loops, or infinity for ever
    const void* writes = nullptr;    // what a setter writes whole (Tween::SetWrites)
    uint32_t coverIndex = 0, coverGeneration = 0;  // a newer running tween that writes over it, index + 1
    bool newest = false;  // listed as the newest writer of its value
    uint32_t deferPrev = 0, deferNext = 0;  // neighbours in that list, index + 1, oldest first
    uint64_t made = 0;                      // when it was made: the order in which the frame advances
    // Asleep: off the frame's pass until it may be due (see TweenService::Sleep); its clock (elapsed, or
    // waited while it waits out its delay) holds the sum up to frame sleepBase of its time's frames.
    bool asleep = false;
    bool sleepCovered = false;  // asleep while a newer tween covers it
    uint32_t sleepTicket = 0;  // tells its current sleep from its earlier ones
    uint32_t sleepSlot = 0;    // where it is in the service's list of sleepers
    uint64_t sleepBase = 0;
    uint32_t shakeGroup = 0;  // a shake's group, index + 1
    Vec3 shakeOffset;         // its offset now, Euler degrees (kept for the newest of its group)
    double delay = 0;
    double waited = 0;
    double at = 0;        // a step's start on its sequence's timeline
    double lastLocal = -1;

    Placement* place = nullptr;
    std::function<void()> onComplete;
    std::variant<std::monostate, TweenChannel<float>, TweenChannel<Vec2>, TweenChannel<Vec3>, TweenChannel<Rgba>>
        channel;
    float from[4] = {0, 0, 0, 0};
    float to[4] = {0, 0, 0, 0};
    Quat qFrom, qTo;
    Quat::SlerpPath turn;  // from qFrom to qTo, made when a turn first needs it
    bool turnMade = false;
    bool seenBetween = false;  // a turn's in-between values are only seen (Tween::SetSeenBetween)
    bool turnWritten = false;  // a turn's last write, to leave out one that would change nothing
    Quat lastWorld, lastAbove, lastOwn;
    Vec3 aux;  // Euler end, look target or shake strength
    Vec3 up = Vec3::Up();
    int vibrato = 10;
    float randomness = 90;
    bool fadeOut = true;
    // A shake: the random numbers it took at its start, and the offsets (degrees) made from them when
    // first needed (never, while it writes only its ends). All keep their capacity across reuse.
    int swings = 0;
    int swingsMade = 0;    // offsets made so far, from the first
    Vec3 swingDirection;   // the direction of the last one made
    std::vector<Vec3> swingDirections;
    std::vector<float> swingAngles;
    std::vector<Vec3> waypoints;

    // Sequences.
    std::vector<StepRef> steps;
    double lastStart = 0;
    double timelineTime = 0;
    int64_t loopIndex = 0;
};

/// Two record or group indexes (+ 1, 0 for none) for each pointer of a set: the first and last deferred
/// tween (Tween::SetEndsOnly) of each placement or link, so that a tween starting on one finds them at
/// once; the shake group of each placement. Open addressing with linear probing; allocates only to grow.
class PointerMap {
public:
    struct Slot {
        const void* key = nullptr;
        uint32_t first = 0, last = 0;
    };
    PointerMap() : slots_(256) {}
    /// The slot of `key`, or null.
    Slot* Find(const void* key) {
        Slot& s = slots_[Seek(key)];
        return s.key == key ? &s : nullptr;
    }
    /// The slot of `key` (not null), made empty if new.
    Slot& Insert(const void* key);
    void Erase(const void* key);

private:
    size_t Home(const void* p) const {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull) & (slots_.size() - 1);
    }
    // The slot holding key, or the empty slot where it would go.
    size_t Seek(const void* key) const {
        const size_t mask = slots_.size() - 1;
        size_t i = Home(key);
        while (slots_[i].key && slots_[i].key != key) i = (i + 1) & mask;
        return i;
    }
    std::vector<Slot> slots_;  // a power of two long, never more than half full
    size_t used_ = 0;
};

/// The shakes running on one placement: they swing about one rest rotation, the one it had when the
/// first of them started, and the newest one's offset is written once a frame.
struct ShakeGroup {
    Placement* place = nullptr;
    Ref<Object> target;
    Quat rest;
    std::vector<uint32_t> members;  // shake records, oldest first; keeps its capacity across reuse
    bool dirty = false;             // an offset changed since the group was last written
    bool live = false;
};

}  // namespace detail

}  // namespace kv
