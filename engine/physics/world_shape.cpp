/*
 * Turns a box, sphere or capsule collider and its placement into a world-space shape, then answers
 * ball-overlap and ray tests on it. Of bakes the scale into the extents, so the tests read stored
 * fields alone and see a later move or resize only once Of has run again. Boxes are tested in
 * their own frame through the inverse rotation, spheres and capsules in world space. Ray
 * directions must be unit length, because the ball test leaves out the quadratic's leading
 * coefficient.
 */
#include "engine/physics/world_shape.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/sphere_collider.h"

namespace kv {
namespace {

float Coord(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

Vec3 Axis(int i, float sign) {
    return i == 0 ? Vec3{sign, 0, 0} : (i == 1 ? Vec3{0, sign, 0} : Vec3{0, 0, sign});
}

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// The nearest root of |origin + t d - c| = r with t >= 0, for an origin outside the ball.
bool RayBall(Vec3 origin, Vec3 d, Vec3 c, float r, float& t) {
    // With d of length 1 the equation is t*t + 2*b*t + cc = 0. An origin 5 from the center of a
    // ball of radius 1, aimed at it, has b = -5, cc = 24, disc = 1 and t = 4.
    const Vec3 m = origin - c;
    const float b = Vec3::Dot(m, d);
    const float cc = Vec3::Dot(m, m) - r * r;
    if (cc > 0 && b > 0) return false;  // outside and heading away
    const float disc = b * b - cc;
    if (disc < 0) return false;
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

// The axis must be unit length and length not negative; a length of 0 measures the distance to a.
float SqrDistanceToSegment(Vec3 p, Vec3 a, Vec3 axis, float length) {
    const float s = std::clamp(Vec3::Dot(p - a, axis), 0.0f, length);
    return Vec3::SqrDistance(p, a + axis * s);
}

}  // namespace

WorldShape WorldShape::Of(const Collider& collider, Vec3 position, Quat rotation, Vec3 scale) {
    WorldShape w;
    w.kind = collider.Shape();
    w.rotation = rotation;
    w.inverse = rotation.Inverse();
    // The offset keeps the sign of the scale, so a mirrored object mirrors its collider's center,
    // while the sizes below use absolute values.
    w.center = position + rotation * Vec3::Scale(scale, collider.Center());
    const Vec3 s = Abs(scale);
    switch (w.kind) {
        case ColliderShape::Box:
            w.halfExtents = Abs(Vec3::Scale(static_cast<const BoxCollider&>(collider).Size(), s)) * 0.5f;
            break;
        case ColliderShape::Sphere:
            w.radius = std::max(0.0f, static_cast<const SphereCollider&>(collider).Radius()) *
                       std::max({s.x, s.y, s.z});
            break;
        case ColliderShape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(collider);
            w.radius = std::max(0.0f, capsule.Radius()) * std::max(s.x, s.z);
            const float height = std::max(0.0f, capsule.Height()) * s.y;
            // Height includes both caps. Height 2 and radius 0.5 leave a half segment of 0.5;
            // height 0.8 would leave -0.1, so it clamps to 0 and the capsule becomes a ball.
            w.halfSegment = std::max(0.0f, height * 0.5f - w.radius);
            break;
        }
    }
    return w;
}

bool WorldShape::TouchesSphere(Vec3 c, float r) const {
    switch (kind) {
        case ColliderShape::Box: {
            const Vec3 local = inverse * (c - center);
            // A ball center inside the box clamps to itself, giving distance 0 and a touch at any
            // radius.
            const Vec3 nearest{std::clamp(local.x, -halfExtents.x, halfExtents.x),
                               std::clamp(local.y, -halfExtents.y, halfExtents.y),
                               std::clamp(local.z, -halfExtents.z, halfExtents.z)};
            return Vec3::SqrDistance(local, nearest) <= r * r;
        }
        case ColliderShape::Sphere: {
            const float reach = radius + r;
            return Vec3::SqrDistance(c, center) <= reach * reach;
        }
        case ColliderShape::Capsule: {
            const Vec3 axis = rotation * Vec3::Up();
            const float reach = radius + r;
            return SqrDistanceToSegment(c, center - axis * halfSegment, axis, 2 * halfSegment) <= reach * reach;
        }
    }
    return false;
}

bool WorldShape::Raycast(Vec3 origin, Vec3 d, float maxDistance, float& distance, Vec3& normal) const {
    switch (kind) {
        case ColliderShape::Box: {
            const Vec3 o = inverse * (origin - center);
            const Vec3 dir = inverse * d;
            // Tracks the latest entry and earliest exit over the three slabs. From (-3,0,0) along
            // +x with half extents 1, x gives enter 2 and leave 4, and the hit is at 2 on the -x
            // face.
            float enter = -INFINITY, leave = INFINITY;
            Vec3 face{};
            for (int i = 0; i < 3; ++i) {
                const float oi = Coord(o, i), di = Coord(dir, i), hi = Coord(halfExtents, i);
                if (std::fabs(di) < 1e-12f) {
                    if (oi < -hi || oi > hi) return false;  // parallel to the slab and outside it
                    continue;
                }
                const float tNear = ((di > 0 ? -hi : hi) - oi) / di;
                const float tFar = ((di > 0 ? hi : -hi) - oi) / di;
                if (tNear > enter) {
                    enter = tNear;
                    face = Axis(i, di > 0 ? -1.0f : 1.0f);
                }
                leave = std::min(leave, tFar);
                if (enter > leave) return false;
            }
            // A zero direction skips all three slabs, leaving enter at -INFINITY, and is rejected
            // here.
            if (enter < 0 || enter > maxDistance) return false;  // behind, inside, or too far
            distance = enter;
            normal = rotation * face;
            return true;
        }
        case ColliderShape::Sphere: {
            if (Vec3::SqrDistance(origin, center) < radius * radius) return false;
            float t;
            if (!RayBall(origin, d, center, radius, t) || t > maxDistance) return false;
            distance = t;
            normal = radius > 0 ? (origin + d * t - center) / radius : -d;
            return true;
        }
        case ColliderShape::Capsule: {
            const Vec3 axis = rotation * Vec3::Up();
            const Vec3 a = center - axis * halfSegment;
            const float length = 2 * halfSegment;
            // Tested against the whole capsule first: an origin inside the side but outside both
            // end balls could otherwise hit a ball from within.
            if (SqrDistanceToSegment(origin, a, axis, length) < radius * radius) return false;
            // The capsule is the union of its side and its two end balls, each inside it, so the first
            // entry into any of them is the entry into the capsule.
            float best = INFINITY;
            Vec3 bestNormal{};
            const Vec3 m = origin - a;
            // Removing the part along the axis reduces the side to a circle test. dSide is usually
            // shorter than 1, so this quadratic keeps its leading coefficient qa.
            const Vec3 dSide = d - axis * Vec3::Dot(d, axis);
            const Vec3 mSide = m - axis * Vec3::Dot(m, axis);
            const float qa = Vec3::Dot(dSide, dSide);
            // A ray parallel to the axis can enter only through an end ball.
            if (qa > 1e-12f && radius > 0) {
                const float qb = Vec3::Dot(mSide, dSide);
                const float qc = Vec3::Dot(mSide, mSide) - radius * radius;
                const float disc = qb * qb - qa * qc;
                if (disc >= 0) {
                    const float t = (-qb - std::sqrt(disc)) / qa;
                    const float s = Vec3::Dot(m + d * t, axis);
                    // The roots belong to an endless cylinder, so a hit beyond either end is left
                    // to the balls.
                    if (t >= 0 && s >= 0 && s <= length) {
                        best = t;
                        bestNormal = (mSide + dSide * t) / radius;
                    }
                }
            }
            for (const Vec3 end : {a, a + axis * length}) {
                float t;
                if (RayBall(origin, d, end, radius, t) && t < best) {
                    best = t;
                    bestNormal = radius > 0 ? (origin + d * t - end) / radius : -d;
                }
            }
            // With a finite maxDistance, a best still at INFINITY fails here, and the negated form
            // rejects NaN too.
            if (!(best <= maxDistance)) return false;
            distance = best;
            normal = bestNormal;
            return true;
        }
    }
    return false;
}

}  // namespace kv
