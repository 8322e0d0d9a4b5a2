/*
 * Forwards each query to the physics world of the current runtime, which is looked up again on
 * every call, so nothing here holds on to a world when the runtime changes.
 */
#include "engine/physics/physics.h"

namespace kv {

PhysicsWorld& Physics::World() { return Runtime::Current().GetService<PhysicsWorld>(); }

// Builds a new vector per call; the buffer overload writes into the caller's storage instead.
std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, LayerBits mask, QueryTriggers triggers) {
    std::vector<Collider*> out;
    World().OverlapSphere(center, radius, mask, triggers, out);
    return out;
}

int Physics::OverlapSphere(Vec3 center, float radius, std::span<Collider*> buffer, LayerBits mask,
                           QueryTriggers triggers) {
    return World().OverlapSphere(center, radius, buffer, mask, triggers);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerBits mask, RaycastHit& hit,
                      QueryTriggers triggers) {
    return World().Raycast(origin, direction, maxDistance, mask, triggers, &hit);
}

// The null hit pointer asks the world for the yes or no answer alone.
bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerBits mask, QueryTriggers triggers) {
    return World().Raycast(origin, direction, maxDistance, mask, triggers, nullptr);
}

void Physics::SyncTransforms() { World().SyncTransforms(); }

}  // namespace kv
