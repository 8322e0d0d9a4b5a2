#pragma once
// PhysicsBody: a velocity for its object. A kinematic body (the default) only holds the value for the
// game to read and write; a non-kinematic one is moved by velocity x step length in every physics step,
// after the step's OnPhysicsStep calls and before trigger detection. No gravity, no collision response.

#include "engine/core/component.h"
#include "engine/math/vec3.h"

namespace kv {

class PhysicsWorld;

class PhysicsBody : public Component {
    KV_COMPONENT(PhysicsBody)
public:
    static void Describe(Schema<PhysicsBody>& s) {
        s.Field("velocity", &PhysicsBody::velocity);
        s.Field("isKinematic", &PhysicsBody::isKinematic);
    }

    PhysicsBody() = default;
    PhysicsBody(const PhysicsBody& other)
        : Component(other), velocity(other.velocity), isKinematic(other.isKinematic) {}
    PhysicsBody& operator=(const PhysicsBody& other) {
        Component::operator=(other);
        velocity = other.velocity;
        isKinematic = other.isKinematic;
        return *this;
    }
    ~PhysicsBody() override;

    /// World units per second.
    Vec3 velocity{};
    /// True: the game moves the object itself and the velocity is only a value.
    bool isKinematic = true;

    Vec3 Velocity() const { return velocity; }
    void SetVelocity(Vec3 v) { velocity = v; }

    void OnEnable() final;
    void OnDisable() final;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
};

}  // namespace kv
