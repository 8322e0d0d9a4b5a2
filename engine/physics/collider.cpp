#include "engine/physics/collider.h"

#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"

namespace kv {

Collider::~Collider() {
    // Normally OnDisable has already taken it out; this covers a collider freed while still registered.
    if (world_) world_->Unregister(*this);
}

void Collider::OnEnable() {
    if (world_) return;
    if (Runtime* r = Owner().GetRuntime()) r->GetService<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Unregister(*this);
}

void Collider::ShapeChanged() {
    if (world_) world_->ShapeChanged(*this);
}

}  // namespace kv
