#pragma once
// Rotation quaternion. y up, z forward, x right, left-handed: a positive angle about an axis turns
// clockwise looking along the axis (positive yaw turns right seen from above).

#include <ostream>

#include "engine/math/vec3.h"

namespace kv {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }

    /// Degrees about axis (any length); identity for a zero axis.
    static Quat AngleAxis(float degrees, Vec3 axis);
    /// Degrees, applied z first, then x, then y, about the parent's fixed axes:
    /// AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward).
    static Quat Euler(float xDeg, float yDeg, float zDeg);
    static Quat Euler(Vec3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    /// Euler in float arithmetic: within a few float steps of Euler and several times cheaper, for what
    /// is only seen (a hit's shake of a ship's model), never for what play reads.
    static Quat EulerSeen(Vec3 degrees);
    /// The inverse of Euler: each angle in [0, 360), x from the range [-90, 90] (so 270..360 or 0..90);
    /// at pitch +-90 the roll z is 0 and the yaw y carries the rest.
    Vec3 EulerAngles() const;

    /// The rotation taking Forward to forward and Up into the plane of forward and up.
    /// Identity for a zero forward; when forward is parallel to up, some rotation taking Forward to forward.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    /// The shortest rotation taking from's direction to to's; identity when either is zero.
    static Quat FromToRotation(Vec3 from, Vec3 to);

    /// Hamilton product: (a * b) applies b first, then a.
    constexpr Quat operator*(Quat b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y,
                w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w,
                w * b.w - x * b.x - y * b.y - z * b.z};
    }
    /// Rotates v; expects a unit quaternion.
    constexpr Vec3 operator*(Vec3 v) const {
        // v' = v + 2w(q x v) + 2 q x (q x v), the expansion of q v q^-1 for unit q.
        const Vec3 q{x, y, z};
        const Vec3 t = Vec3::Cross(q, v) * 2.0f;
        return v + t * w + Vec3::Cross(q, t);
    }

    /// Conjugate over squared norm; identity for a zero quaternion.
    Quat Inverse() const;
    static Quat Inverse(Quat q) { return q.Inverse(); }
    /// Unit length; identity for a zero or tiny quaternion.
    Quat Normalized() const;

    static constexpr float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    /// Degrees in [0, 180] between the two rotations.
    static float Angle(Quat a, Quat b);

    /// t clamped to [0, 1]; the short way round; unit result.
    static Quat Slerp(Quat a, Quat b, float t);
    static Quat SlerpUnclamped(Quat a, Quat b, float t);
    /// SlerpUnclamped(a, b, t) for many t between the same two rotations, with the work that does not
    /// depend on t done once (the tweens' turns): the same arithmetic, so the same results bit for bit.
    struct SlerpPath {
        double a[4] = {0, 0, 0, 1};
        double b[4] = {0, 0, 0, 1};
        double theta = 0;
        double sinTheta = 0;
        static SlerpPath Between(Quat from, Quat to);
        Quat At(float t) const;
        /// The normalised linear blend of the same two ends: the same path at a slightly uneven pace (at
        /// most about 8 degrees ahead or behind on a half turn), without the sines, for what is only seen.
        Quat BlendAt(float t) const;
    };
    /// Normalised linear blend, t clamped to [0, 1], the short way round.
    static Quat Lerp(Quat a, Quat b, float t);
    static Quat LerpUnclamped(Quat a, Quat b, float t);
    /// Turns from toward to by at most maxDegrees along the shortest arc; returns exactly `to` once within
    /// the step; a zero or negative step returns from.
    static Quat RotateTowards(Quat from, Quat to, float maxDegrees);

    /// Same rotation within a small tolerance (|dot of the unit forms| > 1 - 1e-6); q and -q are equal.
    bool operator==(Quat o) const;
    bool operator!=(Quat o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& os, Quat q);

}  // namespace kv
