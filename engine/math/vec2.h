#pragma once
// Two-component float vector (screen and interface space, or x/z pairs).

#include <cmath>
#include <ostream>

#include "engine/math/mathf.h"

namespace kv {

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vec2 Zero() { return {0, 0}; }
    static constexpr Vec2 One() { return {1, 1}; }
    static constexpr Vec2 Up() { return {0, 1}; }
    static constexpr Vec2 Down() { return {0, -1}; }
    static constexpr Vec2 Right() { return {1, 0}; }
    static constexpr Vec2 Left() { return {-1, 0}; }

    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr Vec2& operator/=(float s) { x /= s; y /= s; return *this; }

    /// Equal within a distance of 1e-5 (squared distance below 1e-10), not bit-exact.
    constexpr bool operator==(Vec2 o) const { return (*this - o).SqrLength() < 1e-10f; }
    constexpr bool operator!=(Vec2 o) const { return !(*this == o); }

    constexpr float SqrLength() const { return x * x + y * y; }
    float Length() const { return std::sqrt(SqrLength()); }
    /// Unit vector in the same direction; the zero vector when the length is below 1e-5.
    Vec2 Normalized() const {
        const float len = Length();
        return len > 1e-5f ? *this / len : Zero();
    }

    static constexpr Vec2 Scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
    static constexpr float SqrDistance(Vec2 a, Vec2 b) { return (a - b).SqrLength(); }
    /// t is clamped to [0, 1].
    static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static constexpr Vec2 LerpUnclamped(Vec2 a, Vec2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static constexpr Vec2 Min(Vec2 a, Vec2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    static constexpr Vec2 Max(Vec2 a, Vec2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }

    /// Unsigned degrees in [0, 180]; 0 when either vector is shorter than 1e-5.
    static float Angle(Vec2 a, Vec2 b) {
        const double la = std::sqrt(double(a.x) * a.x + double(a.y) * a.y);
        const double lb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y);
        if (la < 1e-5 || lb < 1e-5) return 0.0f;
        double c = (double(a.x) * b.x + double(a.y) * b.y) / (la * lb);
        c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
        return static_cast<float>(std::acos(c) * (180.0 / 3.14159265358979323846));
    }
    /// Degrees from `from` to `to`, positive counter-clockwise (x toward y).
    static float SignedAngle(Vec2 from, Vec2 to) {
        const float cross = from.x * to.y - from.y * to.x;
        return Angle(from, to) * Mathf::Sign(cross);
    }
    /// Steps toward target by at most maxDelta and lands exactly on it; a negative maxDelta is taken as 0.
    static Vec2 MoveTowards(Vec2 cur, Vec2 target, float maxDelta) {
        const Vec2 d = target - cur;
        const float dist = d.Length();
        if (dist == 0 || (maxDelta > 0 && dist <= maxDelta)) return target;
        if (maxDelta <= 0) return cur;
        return cur + d * (maxDelta / dist);
    }
    /// Shortened to at most maxLength; a negative maxLength gives the zero vector.
    static Vec2 ClampLength(Vec2 v, float maxLength) {
        if (maxLength <= 0) return Zero();
        const float sq = v.SqrLength();
        return sq > maxLength * maxLength ? v * (maxLength / std::sqrt(sq)) : v;
    }
};

constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

inline std::ostream& operator<<(std::ostream& os, Vec2 v) {
    const auto old = os.precision(7);
    os << '(' << v.x << ", " << v.y << ')';
    os.precision(old);
    return os;
}

}  // namespace kv
