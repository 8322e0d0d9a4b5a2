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
    double delay = 0;
    double waited = 0;
    double duration = 0;
    double elapsed = 0;

    int64_t parent = -1;  // the sequence a step belongs to
    double at = 0;        // a step's start on its sequence's timeline
    double lastLocal = -1;

    Ref<Object> link;    // ends the tween when destroyed
    Ref<Object> target;  // whose placement is written; a dead target is never touched
    Placement* place = nullptr;
    std::function<void()> onComplete;
    std::variant<std::monostate, TweenChannel<float>, TweenChannel<Vec2>, TweenChannel<Vec3>, TweenChannel<Rgba>>
        channel;
    float from[4] = {0, 0, 0, 0};
    float to[4] = {0, 0, 0, 0};
    Quat qFrom, qTo;
    Quat::SlerpPath turn;  // from qFrom to qTo, made when a turning tween starts
    Vec3 aux;  // Euler end, look target or shake strength
    Vec3 up = Vec3::Up();
    int vibrato = 10;
    float randomness = 90;
    bool fadeOut = true;
    std::vector<Vec3> waypoints;  // a shake's offsets in degrees; keeps its capacity across reuse

    // Sequences.
    std::vector<StepRef> steps;
    double lastStart = 0;
    double timelineTime = 0;
    int64_t loopIndex = 0;
};

}  // namespace detail

}  // namespace kv
