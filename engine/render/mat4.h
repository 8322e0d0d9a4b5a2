#pragma once
// A 4x4 float matrix, column-major as OpenGL reads it (m[column * 4 + row]), acting on column vectors.
// Projections map the engine's left-handed view space (x right, y up, z forward) to GL clip space.

#include "engine/math/quat.h"
#include "engine/math/vec3.h"

namespace kv {

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 Identity() { return {}; }
    static Mat4 Translation(Vec3 t);
    static Mat4 Scaling(Vec3 s);
    /// The same map as Quat::operator*(Vec3) for a unit quaternion.
    static Mat4 Rotation(Quat q);
    /// Scale first, then rotation, then translation.
    static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
    /// Vertical field of view in degrees; depth maps near..far to -1..1; w is the view-space depth.
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    /// Pixels (or any units) to clip space, y up; depth -1..1 over near..far.
    static Mat4 Orthographic(float left, float right, float bottom, float top, float nearPlane = -1, float farPlane = 1);
    /// World to view for an eye at `position` turned by `rotation` (forward +z).
    static Mat4 View(Vec3 position, Quat rotation);

    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }

    Mat4 operator*(const Mat4& b) const;
    Vec4 operator*(Vec4 v) const;
    /// With w = 1 and no perspective divide.
    Vec3 TransformPoint(Vec3 p) const;
    Vec3 TransformDirection(Vec3 d) const;
    /// The general inverse; the identity for a singular matrix.
    Mat4 Inverse() const;
    Mat4 Transposed() const;
};

}  // namespace kv
