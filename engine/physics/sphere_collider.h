#pragma once
// SphereCollider: a ball of `radius` around the collider's center.

#include "engine/physics/collider.h"

namespace kv {

class SphereCollider : public Collider {
    KV_COMPONENT(SphereCollider)
public:
    static void Describe(Schema<SphereCollider>& s) {
        Collider::Describe(s);
        s.Field("radius", &SphereCollider::radius_, InRange(0, 10000));
    }

    /// Scaled by the largest axis of the object's world scale, so the ball stays a ball.
    float Radius() const { return radius_; }
    void SetRadius(float radius) { SetShapeField(radius_, radius); }

    ColliderShape Shape() const override { return ColliderShape::Sphere; }

private:
    float radius_ = 0.5f;
};

}  // namespace kv
