#pragma once
// Shared by the tween service's files: loop and easing arithmetic, value packing, and the guard that keeps
// ended records alive while tween code is on the stack. Engine use only.

#include <algorithm>
#include <cmath>
#include <exception>
#include <type_traits>

#include "engine/tween/tween_service.h"

namespace kv::tween_detail {

using detail::TweenKind;

// Clocks are doubles; a tween due within this much counts as done, so that 60 steps of 1/60 s end a
// one-second tween on the 60th.
constexpr double kTimeSlack = 1e-9;
/// Whether a single run of `duration` seconds is over after `elapsed`, as the tween pass judges it (for
/// clocks kept beside the pass, which must end on the frame a tween would).
inline bool RunEnded(double elapsed, double duration) { return duration <= 0 || elapsed + kTimeSlack >= duration; }
// A step counts as reached or ended within this much of its time on the timeline: eased timelines pass
// through float, and a callback placed at 0.5 s must not wait a frame for 0.49999997.
constexpr double kStepSlack = 1e-6;

struct Phase {
    int64_t loop = 0;
    double fraction = 0;  // within the loop
    bool finished = false;
};

inline int EffectiveLoops(int loops, double duration) {
    if (duration <= 0) return 1;  // nothing to repeat: an endless zero-length loop would never yield
    if (loops == 0 || loops < -1) return 1;
    return loops;
}

inline Phase PhaseOf(double time, double duration, int loops) {
    if (duration <= 0) return {0, 1.0, true};
    if (loops > 0 && time + kTimeSlack >= duration * loops) return {loops - 1, 1.0, true};
    const double q = std::max(0.0, time) / duration;
    if (q < 1.0) return {0, q, false};  // the usual first loop: floor(q) is 0 and q - 0 is q
    const double whole = std::floor(q);
    return {static_cast<int64_t>(whole), q - whole, false};
}

inline bool Forward(LoopType type, int64_t loop) { return type != LoopType::Yoyo || loop % 2 == 0; }

// Exact at both ends of the first loop, so a tween's last write is its end value bit for bit.
inline float Mix(float a, float b, float eased, int64_t loop) {
    if (loop == 0) {
        if (eased == 1.0f) return b;
        if (eased == 0.0f) return a;
    }
    return a + (b - a) * (static_cast<float>(loop) + eased);
}

// The record's turn, exact at both ends (its slerp path was made when it started).
inline Quat Turn(detail::TweenRecord& r, float eased) {
    if (eased == 1.0f) return r.qTo;
    if (eased == 0.0f) return r.qFrom;
    if (!r.turnMade) {  // made when first needed: a turn that writes only its ends never needs it
        r.turn = Quat::SlerpPath::Between(r.qFrom, r.qTo);
        r.turnMade = true;
    }
    return r.seenBetween ? r.turn.BlendAt(eased) : r.turn.At(eased);
}

// The change of one loop applied `loops` times, for incremental rotations.
inline Quat Power(Quat from, Quat to, int64_t loops, bool local) {
    const Quat delta = local ? from.Inverse() * to : to * from.Inverse();
    return Quat::SlerpUnclamped(Quat::Identity(), delta, static_cast<float>(loops));
}

inline Vec3 AnyPerpendicular(Vec3 v);

// A shake's offsets from the random numbers it took at its start, made up to swing `upTo` (each from
// the one before): a shake taken over early never makes the rest.
inline void MakeSwings(detail::TweenRecord& r, int upTo) {
    const int segments = r.swings;
    if (r.waypoints.empty()) {
        r.waypoints.assign(static_cast<size_t>(segments) + 1, Vec3::Zero());
        r.swingsMade = 0;
        r.swingDirection = r.swingDirections[0];
    }
    Vec3 dir = r.swingDirection;
    const int last = std::min(upTo, segments - 1);
    for (int i = r.swingsMade + 1; i <= last; ++i) {
        if (i > 1) {
            // Swing back through the rest rotation, veering off by up to `randomness` degrees.
            Vec3 axis = Vec3::Cross(dir, r.swingDirections[static_cast<size_t>(i - 1)]).Normalized();
            if (axis == Vec3::Zero()) axis = AnyPerpendicular(dir);
            dir = (Quat::AngleAxis(r.swingAngles[static_cast<size_t>(i - 2)], axis) * -dir).Normalized();
        }
        const float fade = r.fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(segments) : 1.0f;
        r.waypoints[static_cast<size_t>(i)] = Vec3::Scale(dir, r.aux) * fade;
        r.swingsMade = i;
    }
    r.swingDirection = dir;
}

// A shake's offset, Euler degrees, at an eased time: along its swings, nothing at either end.
inline Vec3 ShakeOffset(detail::TweenRecord& r, float eased) {
    if (eased <= 0.0f || eased >= 1.0f || r.swings < 2) return Vec3::Zero();
    const size_t segments = static_cast<size_t>(r.swings);
    const float s = eased * static_cast<float>(segments);
    const size_t seg = std::min(segments - 1, static_cast<size_t>(s));
    const int need = static_cast<int>(std::min(seg + 1, segments - 1));
    if (r.waypoints.empty() || r.swingsMade < need) MakeSwings(r, need);
    return Vec3::LerpUnclamped(r.waypoints[seg], r.waypoints[seg + 1], s - float(seg));
}

inline Vec3 AnyPerpendicular(Vec3 v) {
    Vec3 p = Vec3::Cross(v, Vec3::Up());
    if (p.SqrLength() < 1e-8f) p = Vec3::Cross(v, Vec3::Right());
    return p.Normalized();
}


inline void SetFour(float (&dst)[4], float a, float b = 0, float c = 0, float d = 0) {
    dst[0] = a, dst[1] = b, dst[2] = c, dst[3] = d;
}

template <class T>
inline void CopyIn(float (&dst)[4], T v) {
    if constexpr (std::is_same_v<T, float>) SetFour(dst, v);
    else if constexpr (std::is_same_v<T, Vec2>) SetFour(dst, v.x, v.y);
    else if constexpr (std::is_same_v<T, Vec3>) SetFour(dst, v.x, v.y, v.z);
    else SetFour(dst, v.r, v.g, v.b, v.a);
}
template <class T>
T CopyOut(const float (&src)[4]) {
    if constexpr (std::is_same_v<T, float>) return src[0];
    else if constexpr (std::is_same_v<T, Vec2>) return {src[0], src[1]};
    else if constexpr (std::is_same_v<T, Vec3>) return {src[0], src[1], src[2]};
    else return {src[0], src[1], src[2], src[3]};
}
template <class T>
constexpr TweenKind KindOf() {
    if constexpr (std::is_same_v<T, float>) return TweenKind::Float;
    else if constexpr (std::is_same_v<T, Vec2>) return TweenKind::Vec2;
    else if constexpr (std::is_same_v<T, Vec3>) return TweenKind::Vec3;
    else return TweenKind::Rgba;
}
}  // namespace kv::tween_detail

namespace kv {

// Keeps records alive (not yet released) while tween code, and the game code it calls, is on the stack.
class TweenService::Scope {
public:
    explicit Scope(TweenService& s) : s_(s) { ++s_.depth_; }
    ~Scope() {
        if (--s_.depth_ == 0) s_.Flush();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    TweenService& s_;
};

template <class F>
bool TweenService::CallGame(uint32_t index, const char* what, F&& f) {
    bool ok = true;
    try {
        f();
    } catch (...) {
        // The name is built only on failure, so a running setter costs no string.
        Runtime::ReportFailure(what, Describe(index), std::current_exception());
        ok = false;
    }
    // Game code may have destroyed something: sleepers on it whose turn is still to come take it.
    if (advancing_ && detail::gLivesEnded.load(std::memory_order_relaxed) != livesSeen_) {
        allAlive_ = false;
        WakeTheBereaved();
    }
    return ok;
}

}  // namespace kv
