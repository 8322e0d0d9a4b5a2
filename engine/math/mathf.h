#pragma once
// Scalar helpers in the engine's units: angles in degrees, tolerances sized for float game values.

#include <cmath>
#include <limits>

namespace kv::Mathf {

constexpr float PI = 3.14159265358979323846f;
constexpr float Deg2Rad = PI / 180.0f;
constexpr float Rad2Deg = 180.0f / PI;
/// Absolute tolerance of Approximately near zero; also the "too small to matter" size of a value.
constexpr float Epsilon = 1e-6f;

/// Expects lo <= hi; a NaN value passes through.
constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

constexpr float Min(float a, float b) { return a < b ? a : b; }
constexpr float Max(float a, float b) { return a > b ? a : b; }
constexpr float Abs(float v) { return v < 0 ? -v : v; }

/// t is clamped to [0, 1].
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

/// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
constexpr float InverseLerp(float a, float b, float v) {
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}

/// Steps cur toward target by at most maxDelta and lands exactly on it; a negative maxDelta is taken as 0.
constexpr float MoveTowards(float cur, float target, float maxDelta) {
    const float d = target - cur;
    if (maxDelta <= 0) return cur;
    if (Abs(d) <= maxDelta) return target;
    return cur + (d > 0 ? maxDelta : -maxDelta);
}

/// t wrapped into [0, length]; 0 when length <= 0.
inline float Repeat(float t, float length) {
    if (!(length > 0)) return 0.0f;
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

/// Goes 0 -> length -> 0 as t grows; 0 when length <= 0.
inline float PingPong(float t, float length) {
    if (!(length > 0)) return 0.0f;
    const float r = Repeat(t, length * 2.0f);
    return length - Abs(r - length);
}

/// The shortest signed turn from a to b in degrees, in (-180, 180].
inline float DeltaAngle(float a, float b) {
    float d = Repeat(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

/// Lerp of angles in degrees the short way round; t clamped to [0, 1].
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

/// MoveTowards for angles in degrees the short way round; lands exactly on target (not wrapped).
inline float MoveTowardsAngle(float cur, float target, float maxDelta) {
    const float d = DeltaAngle(cur, target);
    if (maxDelta > 0 && Abs(d) <= maxDelta) return target;
    return MoveTowards(cur, cur + d, maxDelta);
}

/// Hermite smoothing between from and to; t clamped to [0, 1].
constexpr float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * t;
}

/// Equal within a relative 1e-6, or within Epsilon near zero.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) <= Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon);
}

/// A whole float as an int, held at the int range (a float beyond it has no int; the cast would be
/// undefined behaviour); NaN gives 0.
inline int ToIntSaturated(float whole) {
    if (!(whole == whole)) return 0;
    if (whole >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (whole < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(whole);
}
/// Nearest integer, exact halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2); saturating.
inline int RoundToInt(float v) { return ToIntSaturated(std::nearbyint(v)); }
inline int FloorToInt(float v) { return ToIntSaturated(std::floor(v)); }
inline int CeilToInt(float v) { return ToIntSaturated(std::ceil(v)); }

/// a + b held at the int range instead of overflowing: progress counters saved as 32-bit values.
constexpr int AddSaturated(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

/// 1 for v >= 0 (also for -0), else -1.
constexpr float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }

}  // namespace kv::Mathf
