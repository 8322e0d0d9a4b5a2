#pragma once
// WorldShape: a collider's shape placed in the world, and the exact tests that the queries run on it.
// Engine-internal: the physics world keeps one per collider, refreshed by its transform sync.

#include "engine/math/quat.h"
#include "engine/math/vec3.h"
#include "engine/physics/collider.h"

namespace kv {

struct WorldShape {
    ColliderShape kind = ColliderShape::Sphere;
    Vec3 center{};         // world position of the shape's centre
    Quat rotation{};       // world rotation (box axes, capsule axis = rotation * up)
    Quat inverse{};        // its inverse, made once per sync: the box tests run it for every candidate
    Vec3 halfExtents{};    // box
    float radius = 0;      // sphere, capsule
    float halfSegment = 0;  // capsule: half the distance between the centres of its end balls

    /// The collider's shape under an object at that world position, rotation and scale. Non-uniform
    /// scale keeps spheres round (largest axis) and capsules round across (larger of x and z).
    static WorldShape Of(const Collider& collider, Vec3 position, Quat rotation, Vec3 scale);

    /// True when the shape and the ball share a point (touching counts).
    bool TouchesSphere(Vec3 ballCenter, float ballRadius) const;
    /// The first point where a ray (unit direction) enters the shape within maxDistance. A ray that starts
    /// inside the shape does not hit it.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, float& distance, Vec3& normal) const;
};

}  // namespace kv
