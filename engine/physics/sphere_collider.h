#pragma once
// SphereCollider: a ball of `radius` around the collider's center.

#include "engine/physics/collider.h"

namespace kv {

class SphereCollider : public Collider {
    KV_COMPONENT(SphereCollider)
public:
    static void Describe(Schema<SphereCollider>& s) {
        Collider::Describe(s);
        s.Field("radius", &SphereCollider::radius, InRange(0, 10000));
    }

    /// Scaled by the largest axis of the object's world scale, so the ball stays a ball.
    float radius = 0.5f;

    ColliderShape Shape() const override { return ColliderShape::Sphere; }
};

}  // namespace kv
