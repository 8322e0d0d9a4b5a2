/*
 * Builds, converts, compares and blends rotations held as quaternions, with angles in degrees at
 * the interface. Most functions widen their float input to double, bring it to unit length, work
 * there and round once on return; EulerSeen stays in float throughout. Input too short to
 * normalise becomes the identity instead of a division by zero. Since q and -q are the same
 * rotation, the blends and Angle first negate the second quaternion when the dot product is
 * negative, which selects the shorter way round. Slerp and RotateTowards both end in SlerpPath,
 * which holds the prepared ends and the angle between them.
 */
#include "engine/math/quat.h"

#include <cmath>

namespace kv {

namespace {

// Rotation work is done in double and rounded once, so chains of conversions do not drift.
struct QuatD {
    // The defaults are the identity, which ToUnitD relies on when it returns {}.
    double x = 0, y = 0, z = 0, w = 1;

    // The product turns by b first, then by this one.
    QuatD operator*(const QuatD& b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y,
                w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w,
                w * b.w - x * b.x - y * b.y - z * b.z};
    }
    double Dot(const QuatD& b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
    Quat ToFloat() const {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)};
    }
};

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg2Rad = kPi / 180.0;
constexpr double kRad2Deg = 180.0 / kPi;

QuatD ToUnitD(Quat q) {
    QuatD d{q.x, q.y, q.z, q.w};
    const double n = std::sqrt(d.Dot(d));
    // Written negated so that a NaN length is caught too.
    if (!(n > 1e-12)) return {};
    return {d.x / n, d.y / n, d.z / n, d.w / n};
}

// The axis must already have unit length, or the result will not be a unit quaternion.
QuatD AxisAngleD(double radians, double ax, double ay, double az) {
    const double s = std::sin(radians * 0.5);
    return {ax * s, ay * s, az * s, std::cos(radians * 0.5)};
}

Quat NormalizedFromD(double x, double y, double z, double w) {
    const double n = std::sqrt(x * x + y * y + z * z + w * w);
    if (!(n > 1e-12)) return Quat::Identity();
    return QuatD{x / n, y / n, z / n, w / n}.ToFloat();
}

// Half the 4D angle between unit quaternions, robust near 0 where acos of the dot is not.
double HalfAngle(const QuatD& a, const QuatD& b) {
    // For unit a and b at 4D angle h, the difference has length 2 sin(h/2) and the sum 2 cos(h/2),
    // so the result is h itself, half the rotation between them. For rotations 90 degrees apart
    // the lengths are about 0.765 and 1.848, giving 45 degrees in radians.
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z, dw = a.w - b.w;
    const double sx = a.x + b.x, sy = a.y + b.y, sz = a.z + b.z, sw = a.w + b.w;
    return 2.0 * std::atan2(std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw),
                            std::sqrt(sx * sx + sy * sy + sz * sz + sw * sw));
}

float WrapDegrees(double deg) {
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below.
    double r = std::fmod(deg, 360.0);
    if (r < 0) r += 360.0;
    float f = static_cast<float>(r) + 0.0f;  // + 0 turns -0 into 0
    // A tiny negative angle plus 360 can round up to 360.0f as a float; it is returned as 0 to
    // keep the range [0, 360).
    return f >= 360.0f ? 0.0f : f;
}

}  // namespace

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    const double ax = axis.x, ay = axis.y, az = axis.z;
    const double len = std::sqrt(ax * ax + ay * ay + az * az);
    if (!(len > 1e-12)) return Identity();
    return AxisAngleD(degrees * kDeg2Rad, ax / len, ay / len, az / len).ToFloat();
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    const QuatD qy = AxisAngleD(yDeg * kDeg2Rad, 0, 1, 0);
    const QuatD qx = AxisAngleD(xDeg * kDeg2Rad, 1, 0, 0);
    const QuatD qz = AxisAngleD(zDeg * kDeg2Rad, 0, 0, 1);
    // Roll about z is applied first, then pitch about x, then yaw about y; EulerAngles undoes the
    // turns in the reverse order.
    return (qy * qx * qz).ToFloat();
}

// Gives the same rotation as Euler up to rounding, with the products by zero left out. The result
// is not normalised, so its length is 1 only to float precision.
Quat Quat::EulerSeen(Vec3 degrees) {
    constexpr float kHalf = static_cast<float>(kDeg2Rad * 0.5);
    const float sx = std::sin(degrees.x * kHalf), cx = std::cos(degrees.x * kHalf);
    const float sy = std::sin(degrees.y * kHalf), cy = std::cos(degrees.y * kHalf);
    const float sz = std::sin(degrees.z * kHalf), cz = std::cos(degrees.z * kHalf);
    // qy * qx * qz, multiplied out.
    const float yxX = cy * sx, yxY = sy * cx, yxZ = -sy * sx, yxW = cy * cx;
    return {yxX * cz + yxY * sz, yxY * cz - yxX * sz, yxW * sz + yxZ * cz, yxW * cz - yxZ * sz};
}

Vec3 Quat::EulerAngles() const {
    // R = Ry(y) Rx(x) Rz(z) gives m12 = -sin x, (m10, m11) = cos x (sin z, cos z),
    // (m02, m22) = cos x (sin y, cos y).
    const QuatD q = ToUnitD(*this);
    const double m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    const double m01 = 2 * (q.x * q.y - q.w * q.z);
    const double m02 = 2 * (q.x * q.z + q.w * q.y);
    const double m10 = 2 * (q.x * q.y + q.w * q.z);
    const double m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    const double m12 = 2 * (q.y * q.z - q.w * q.x);
    const double m22 = 1 - 2 * (q.x * q.x + q.y * q.y);

    // This root is never negative, so pitch lies in -90..90 before wrapping; a pitch of -30 is
    // returned as 330.
    const double cosX = std::sqrt(m10 * m10 + m11 * m11);
    const double ex = std::atan2(-m12, cosX);
    double ey;
    // Near the poles m02 and m22 both shrink to nothing and no longer tell the yaw. Yaw 50, pitch
    // 90, roll 20 comes back as yaw 30, pitch 90, roll 0, the same rotation.
    if (cosX > 1e-6) {
        ey = std::atan2(m02, m22);
    } else {
        // Pitch at +-90: yaw and roll turn about the same axis; give it all to yaw.
        ey = m12 < 0 ? std::atan2(m01, m00) : std::atan2(-m01, m00);
    }
    // Roll from what is left once yaw and pitch are undone, so the three always rebuild q.
    const QuatD rest = AxisAngleD(-ex, 1, 0, 0) * AxisAngleD(-ey, 0, 1, 0) * q;
    // Only a turn about z remains in rest, so z and w are the sine and cosine of half the roll.
    const double ez = 2.0 * std::atan2(rest.z, rest.w);
    return {WrapDegrees(ex * kRad2Deg), WrapDegrees(ey * kRad2Deg), WrapDegrees(ez * kRad2Deg)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = forward.Normalized();
    if (f == Vec3::Zero()) return Identity();
    const Vec3 r = Vec3::Cross(up.Normalized(), f);
    const float rLen = r.Length();
    // With up along forward, or against it, no right axis can be found, so the shortest turn onto
    // forward is used and roll is left to it.
    if (rLen < 1e-5f) return FromToRotation(Vec3::Forward(), f);
    const Vec3 right = r / rLen;
    // The up given only fixes the roll; this one is exactly across from both f and right.
    const Vec3 u = Vec3::Cross(f, right);

    // Columns of the rotation matrix are right, u, f.
    const double m00 = right.x, m01 = u.x, m02 = f.x;
    const double m10 = right.y, m11 = u.y, m12 = f.y;
    const double m20 = right.z, m21 = u.z, m22 = f.z;
    const double trace = m00 + m11 + m22;
    // The trace is 4w² - 1, so here |w| exceeds 1/2 and s = 4w is above 2. Otherwise one of x, y,
    // z is at least 1/2 in size, and the branches below divide by the largest, which keeps s well
    // away from zero.
    if (trace > 0) {
        const double s = 2.0 * std::sqrt(trace + 1.0);
        return NormalizedFromD((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s);
    }
    if (m00 > m11 && m00 > m22) {
        const double s = 2.0 * std::sqrt(1.0 + m00 - m11 - m22);
        return NormalizedFromD(0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s);
    }
    // Looking along (0, 0, -1) with up (0, 1, 0) comes here: m11 = 1, the other two are -1, s = 4,
    // and the result is (0, 1, 0, 0), half a turn about y.
    if (m11 > m22) {
        const double s = 2.0 * std::sqrt(1.0 + m11 - m00 - m22);
        return NormalizedFromD((m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s);
    }
    const double s = 2.0 * std::sqrt(1.0 + m22 - m00 - m11);
    return NormalizedFromD((m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s);
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
    const double fl = std::sqrt(double(from.x) * from.x + double(from.y) * from.y + double(from.z) * from.z);
    const double tl = std::sqrt(double(to.x) * to.x + double(to.y) * to.y + double(to.z) * to.z);
    if (!(fl > 1e-12) || !(tl > 1e-12)) return Identity();
    const double fx = from.x / fl, fy = from.y / fl, fz = from.z / fl;
    const double tx = to.x / tl, ty = to.y / tl, tz = to.z / tl;
    // w is 1 plus the cosine of the angle. From x to y the cross product is (0, 0, 1) and w = 1,
    // which normalises to 90 degrees about z.
    const double w = 1.0 + fx * tx + fy * ty + fz * tz;
    if (w < 1e-9) {
        // Opposite directions: half a turn about any axis across from.
        if (std::fabs(fx) > std::fabs(fz)) return NormalizedFromD(-fy, fx, 0, 0);
        // Here |fz| >= |fx|, so fy and fz cannot both be zero and the axis has a length.
        return NormalizedFromD(0, -fz, fy, 0);
    }
    // (from x to, 1 + from . to) is the half-way quaternion before normalising.
    return NormalizedFromD(fy * tz - fz * ty, fz * tx - fx * tz, fx * ty - fy * tx, w);
}

Quat Quat::Inverse() const {
    const double n = double(x) * x + double(y) * y + double(z) * z + double(w) * w;
    // n is the squared length, so 1e-24 matches the 1e-12 used on lengths elsewhere. Dividing by
    // it inverts non-unit input as well: (0, 0, 0, 2) gives w = 0.5.
    if (!(n > 1e-24)) return Identity();
    return QuatD{-x / n, -y / n, -z / n, w / n}.ToFloat();
}

Quat Quat::Normalized() const { return ToUnitD(*this).ToFloat(); }

float Quat::Angle(Quat a, Quat b) {
    QuatD ua = ToUnitD(a), ub = ToUnitD(b);
    // After this the result lies in 0..180: a 350 degree turn measured against the identity gives
    // 10.
    if (ua.Dot(ub) < 0) ub = {-ub.x, -ub.y, -ub.z, -ub.w};
    return static_cast<float>(HalfAngle(ua, ub) * 2.0 * kRad2Deg);
}

Quat Quat::Slerp(Quat a, Quat b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quat Quat::SlerpUnclamped(Quat a, Quat b, float t) { return SlerpPath::Between(a, b).At(t); }

// Does the work that does not depend on t once, so one path can be sampled at many t.
Quat::SlerpPath Quat::SlerpPath::Between(Quat from, Quat to) {
    QuatD ua = ToUnitD(from), ub = ToUnitD(to);
    if (ua.Dot(ub) < 0) ub = {-ub.x, -ub.y, -ub.z, -ub.w};
    SlerpPath p;
    p.a[0] = ua.x, p.a[1] = ua.y, p.a[2] = ua.z, p.a[3] = ua.w;
    p.b[0] = ub.x, p.b[1] = ub.y, p.b[2] = ub.z, p.b[3] = ub.w;
    p.theta = HalfAngle(ua, ub);
    // The threshold must match the one in At, which divides by sinTheta only above it.
    p.sinTheta = p.theta > 1e-9 ? std::sin(p.theta) : 0.0;
    return p;
}

Quat Quat::SlerpPath::At(float t) const {
    // Plain linear weights serve for ends that nearly coincide, where the sine ratio would be 0/0.
    // For ends 90 degrees apart theta is 45 degrees, and t = 0.5 weighs both by about 0.541.
    double wa = 1.0 - t, wb = t;
    if (theta > 1e-9) {
        wa = std::sin((1.0 - t) * theta) / sinTheta;
        wb = std::sin(double(t) * theta) / sinTheta;
    }
    return NormalizedFromD(wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2], wa * a[3] + wb * b[3]);
}

// Skips the sines: it agrees with At at both ends and halfway, but does not turn at an even rate
// between them.
Quat Quat::SlerpPath::BlendAt(float t) const {
    const double wa = 1.0 - t, wb = t;
    return NormalizedFromD(wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2], wa * a[3] + wb * b[3]);
}

Quat Quat::Lerp(Quat a, Quat b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quat Quat::LerpUnclamped(Quat a, Quat b, float t) {
    QuatD ua = ToUnitD(a), ub = ToUnitD(b);
    if (ua.Dot(ub) < 0) ub = {-ub.x, -ub.y, -ub.z, -ub.w};
    const double s = 1.0 - t;
    return NormalizedFromD(s * ua.x + t * ub.x, s * ua.y + t * ub.y, s * ua.z + t * ub.z,
                           s * ua.w + t * ub.w);
}

Quat Quat::RotateTowards(Quat from, Quat to, float maxDegrees) {
    const float angle = Angle(from, to);
    // Tested before maxDegrees, so a rotation already there returns to even for a zero step.
    if (angle == 0) return to;
    if (!(maxDegrees > 0)) return from;
    if (angle <= maxDegrees) return to;
    // The fraction is below 1 here: 90 degrees apart with a step of 30 gives t = 1/3.
    return SlerpUnclamped(from, to, maxDegrees / angle);
}

bool Quat::operator==(Quat o) const {
    // The absolute value makes q and -q equal. The dot is the cosine of half the angle between
    // them, so the tolerance is about 0.16 degrees of rotation.
    return std::fabs(ToUnitD(*this).Dot(ToUnitD(o))) > 1.0 - 1e-6;
}

std::ostream& operator<<(std::ostream& os, Quat q) {
    const auto old = os.precision(7);
    os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
    // Restored so that the caller's stream keeps its own precision.
    os.precision(old);
    return os;
}

}  // namespace kv
