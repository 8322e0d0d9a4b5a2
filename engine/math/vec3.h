#pragma once
// Three-component float vector. World space: y up, z forward, x right (left-handed).

#include <cmath>
#include <ostream>

#include "engine/math/mathf.h"

namespace kv {

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Down() { return {0, -1, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Back() { return {0, 0, -1}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Left() { return {-1, 0, 0}; }

    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr Vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

    /// Equal within a distance of 1e-5 (squared distance below 1e-10), not bit-exact.
    constexpr bool operator==(Vec3 o) const { return (*this - o).SqrLength() < 1e-10f; }
    constexpr bool operator!=(Vec3 o) const { return !(*this == o); }

    constexpr float SqrLength() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(SqrLength()); }
    /// Unit vector in the same direction; the zero vector when the length is below 1e-5.
    Vec3 Normalized() const {
        const float len = Length();
        return len > 1e-5f ? *this / len : Zero();
    }

    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    /// Cross(Forward, Right) == Up: the turn from a to b is positive about the result.
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
    static constexpr float SqrDistance(Vec3 a, Vec3 b) { return (a - b).SqrLength(); }
    /// t is clamped to [0, 1].
    static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static constexpr Vec3 Min(Vec3 a, Vec3 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vec3 Max(Vec3 a, Vec3 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }

    /// Unsigned degrees in [0, 180]; 0 when either vector is shorter than 1e-5.
    static float Angle(Vec3 a, Vec3 b) {
        const double la = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
        const double lb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z);
        if (la < 1e-5 || lb < 1e-5) return 0.0f;
        double c = (double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z) / (la * lb);
        c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
        return static_cast<float>(std::acos(c) * (180.0 / 3.14159265358979323846));
    }
    /// Angle(from, to), negative when the turn runs clockwise about axis (SignedAngle(Forward, Right, Up) == 90).
    static float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
        return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
    }
    /// Steps toward target by at most maxDelta and lands exactly on it; a negative maxDelta is taken as 0.
    static Vec3 MoveTowards(Vec3 cur, Vec3 target, float maxDelta) {
        const Vec3 d = target - cur;
        const float dist = d.Length();
        if (dist == 0 || (maxDelta > 0 && dist <= maxDelta)) return target;
        if (maxDelta <= 0) return cur;
        return cur + d * (maxDelta / dist);
    }
    /// v without its part along normal (any length); v itself when normal is (nearly) zero.
    static constexpr Vec3 ProjectOnPlane(Vec3 v, Vec3 normal) {
        const float sq = Dot(normal, normal);
        if (sq < 1e-12f) return v;
        return v - normal * (Dot(v, normal) / sq);
    }
    /// The part of v along onto; zero when onto is (nearly) zero.
    static constexpr Vec3 Project(Vec3 v, Vec3 onto) {
        const float sq = Dot(onto, onto);
        if (sq < 1e-12f) return Zero();
        return onto * (Dot(v, onto) / sq);
    }
    /// Mirrors v off the plane with the given unit normal.
    static constexpr Vec3 Reflect(Vec3 v, Vec3 normal) { return v - normal * (2.0f * Dot(v, normal)); }
    /// Shortened to at most maxLength; a negative maxLength gives the zero vector.
    static Vec3 ClampLength(Vec3 v, float maxLength) {
        if (maxLength <= 0) return Zero();
        const float sq = v.SqrLength();
        return sq > maxLength * maxLength ? v * (maxLength / std::sqrt(sq)) : v;
    }
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

inline std::ostream& operator<<(std::ostream& os, Vec3 v) {
    const auto old = os.precision(7);
    os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
    os.precision(old);
    return os;
}

}  // namespace kv
