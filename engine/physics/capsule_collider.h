#pragma once
// CapsuleCollider: a capsule along the object's local y axis: a cylinder of `radius` with half-ball ends,
// `height` long from tip to tip.

#include "engine/physics/collider.h"

namespace kv {

class CapsuleCollider : public Collider {
    KV_COMPONENT(CapsuleCollider)
public:
    static void Describe(Schema<CapsuleCollider>& s) {
        Collider::Describe(s);
        s.Field("radius", &CapsuleCollider::radius_, InRange(0, 10000));
        s.Field("height", &CapsuleCollider::height_, InRange(0, 10000));
    }

    /// Scaled by the larger of the world scale's x and z.
    float Radius() const { return radius_; }
    void SetRadius(float radius) { SetShapeField(radius_, radius); }
    /// Tip to tip, scaled by the world scale's y; a height below 2 x radius makes a ball.
    float Height() const { return height_; }
    void SetHeight(float height) { SetShapeField(height_, height); }

    ColliderShape Shape() const override { return ColliderShape::Capsule; }

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
};

}  // namespace kv
