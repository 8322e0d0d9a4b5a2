/*
 * Builds transform, projection and view matrices, and applies, multiplies, transposes and inverts
 * them. A default Mat4 is the identity, so the builders write just the entries that differ from
 * it. Storage is column-major: m[0..2], m[4..6] and m[8..10] hold the images of the x, y and z
 * axes, and m[12..14] the translation. TRS and View both start from Rotation and fill in the
 * translation afterwards. Results come back by value and the operands stay as they were.
 */
#include "engine/render/mat4.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace kv {

Mat4 Mat4::Translation(Vec3 t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::Scaling(Vec3 s) {
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

Mat4 Mat4::Rotation(Quat q) {
    // Columns are the images of the unit axes, so this agrees with Quat::operator* by construction.
    const Vec3 x = q * Vec3::Right();
    const Vec3 y = q * Vec3::Up();
    const Vec3 z = q * Vec3::Forward();
    Mat4 r;
    r.m[0] = x.x, r.m[1] = x.y, r.m[2] = x.z;
    r.m[4] = y.x, r.m[5] = y.y, r.m[6] = y.z;
    r.m[8] = z.x, r.m[9] = z.y, r.m[10] = z.z;
    return r;
}

Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
    Mat4 r = Rotation(q);
    // Scaling the columns of the rotation gives R * S without a full product: a column is where an
    // axis lands, so x is stretched before it is turned. Scaling the rows instead would stretch
    // after the turn, along the outer axes.
    for (int i = 0; i < 3; ++i) {
        r.m[0 + i] *= s.x;
        r.m[4 + i] *= s.y;
        r.m[8 + i] *= s.z;
    }
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float n, float f) {
    // At 90 degrees t is 1, so a point with y = z lies on the top edge of the view. Dividing by
    // aspect below squeezes x to match a wide window.
    const float t = 1.0f / std::tan(fovYDegrees * Mathf::Deg2Rad * 0.5f);
    Mat4 r;
    r.m[0] = t / aspect;
    r.m[5] = t;
    // View space looks down +z here, so w takes +z and depth grows with it.
    r.m[10] = (f + n) / (f - n);
    r.m[11] = 1;
    // With n = 1 and f = 3 the two depth entries are 2 and -3: z = 1 gives (2 - 3) / 1 = -1 and z
    // = 3 gives (6 - 3) / 3 = 1. n and f must differ, or both entries divide by zero.
    r.m[14] = -2 * f * n / (f - n);
    // Clears the identity's 1, or w would come out as z + 1 instead of the view depth.
    r.m[15] = 0;
    return r;
}

Mat4 Mat4::Orthographic(float l, float rgt, float b, float t, float n, float f) {
    Mat4 r;
    r.m[0] = 2 / (rgt - l);
    r.m[5] = 2 / (t - b);
    r.m[10] = 2 / (f - n);
    // Shifts the middle of the range to 0: with l = 0 and rgt = 800 the scale is 0.0025 and the
    // offset -1, so 0 maps to -1 and 800 to 1.
    r.m[12] = -(rgt + l) / (rgt - l);
    r.m[13] = -(t + b) / (t - b);
    r.m[14] = -(f + n) / (f - n);
    return r;
}

Mat4 Mat4::View(Vec3 position, Quat rotation) {
    // Inverse of a rigid placement: transposed rotation, then the rotated negative translation.
    Mat4 r = Rotation(rotation).Transposed();
    // For an unturned eye at (0, 0, -5) this is (0, 0, 5), so the world origin ends up 5 units
    // ahead.
    const Vec3 t = r.TransformDirection(-position);
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::operator*(const Mat4& b) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            // Row of this matrix times column of b, so (a * b) * v equals a * (b * v): the
            // right-hand matrix acts first.
            for (int k = 0; k < 4; ++k) s += At(row, k) * b.At(k, c);
            r.At(row, c) = s;
        }
    }
    return r;
}

Vec4 Mat4::operator*(Vec4 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Vec3 Mat4::TransformPoint(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec3 Mat4::TransformDirection(Vec3 d) const {
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

Mat4 Mat4::Transposed() const {
    Mat4 r;
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 4; ++c) r.At(row, c) = At(c, row);
    }
    return r;
}

Mat4 Mat4::Inverse() const {
    // Cofactor expansion (the classic MESA gluInvertMatrix layout, column-major).
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // inv holds the adjugate at this point. Its first row times the first column of the matrix is
    // the determinant, so the cofactors are used again here.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The determinant shrinks with the cube of a uniform scale, so a placement scaled by 1e-7
    // (about 1e-21) also counts as singular and yields the identity.
    if (std::fabs(det) < 1e-20f) return Identity();
    Mat4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

}  // namespace kv
