/*
 * Joins a body to its runtime's PhysicsWorld on enable and withdraws it on disable or destruction.
 */
#include "engine/physics/physics_body.h"

#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"

namespace kv {

PhysicsBody::~PhysicsBody() {
    if (world_) world_->Unregister(*this);
}

void PhysicsBody::OnEnable() {
    // A second registration would list the body twice and double its movement.
    if (world_) return;
    if (Runtime* r = Owner().GetRuntime()) r->GetService<PhysicsWorld>().Register(*this);
}

void PhysicsBody::OnDisable() {
    if (world_) world_->Unregister(*this);
}

}  // namespace kv
