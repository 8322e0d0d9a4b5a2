#pragma once
// BoxCollider: a box of `size` around the collider's center, turned with its object.

#include "engine/physics/collider.h"

namespace kv {

class BoxCollider : public Collider {
    KV_COMPONENT(BoxCollider)
public:
    static void Describe(Schema<BoxCollider>& s) {
        Collider::Describe(s);
        s.Field("size", &BoxCollider::size_, InRange(0, 10000));
    }

    /// Full edge lengths in the object's local space; scaled by the object's world scale.
    Vec3 Size() const { return size_; }
    void SetSize(Vec3 size) { SetShapeField(size_, size); }

    ColliderShape Shape() const override { return ColliderShape::Box; }

private:
    Vec3 size_{1, 1, 1};
};

}  // namespace kv
