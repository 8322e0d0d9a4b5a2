#pragma once
// Collider: a collision shape on a scene object, found by the physics queries and taking part in trigger
// reports while it is enabled on an active object. Its layer is its object's layer, read at query time.

#include "engine/core/component.h"
#include "engine/math/vec3.h"

namespace kv {

class PhysicsWorld;

enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Component {
    KV_COMPONENT(Collider)
public:
    template <class S>
    static void Describe(S& s) {
        s.Field("isTrigger", &Collider::isTrigger_);
        s.Field("center", &Collider::center_);
    }

    Collider() = default;
    // A copy is a new collider that is in no world yet.
    Collider(const Collider& other) : Component(other), isTrigger_(other.isTrigger_), center_(other.center_) {}
    Collider& operator=(const Collider& other) {
        Component::operator=(other);
        isTrigger_ = other.isTrigger_;
        center_ = other.center_;
        ShapeChanged();
        return *this;
    }
    ~Collider() override;

    /// A trigger reports the colliders that start touching it (OnTriggerEnter) and is still found by queries
    /// unless they ignore triggers.
    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger) { SetShapeField(isTrigger_, trigger); }
    /// Offset of the shape from the object's origin, in the object's local (scaled) space.
    Vec3 Center() const { return center_; }
    void SetCenter(Vec3 center) { SetShapeField(center_, center); }

    virtual ColliderShape Shape() const = 0;
    /// In the physics world: enabled, on an active object, not destroyed.
    bool InWorld() const { return world_ != nullptr; }

    // Joining and leaving the world; final so that a derived type cannot forget to.
    void OnEnable() final;
    void OnDisable() final;

protected:
    /// The shape's fields changed: the world reads the collider again at its next sync, as after a move.
    void ShapeChanged();
    // Every setter of a shape field goes through here, so that none forgets to tell the world.
    template <class T>
    void SetShapeField(T& field, T value) {
        field = value;
        ShapeChanged();
    }

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    Vec3 center_{};
    PhysicsWorld* world_ = nullptr;
    int slot_ = -1;  // index of its entry in the world
};

}  // namespace kv
