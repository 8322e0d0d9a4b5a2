/*
 * Re-aims a body by overwriting its velocity: at speed 10, direction (0, 0, 5) gives (0, 0, 10),
 * and (0, 0, 0.5) gives (0, 0, 5).
 */
#include "game/libraries/utilities/physics_body_extension.h"

#include "engine/core/log.h"
#include "engine/physics/physics_body.h"

namespace QuenlowGames::Extensions {

void PhysicsBodyExtension::ChangeDirection(kv::PhysicsBody& body, kv::Vec3 direction) {
    const float length = direction.Length();
    if (length > 1.0f) {
        kv::Log::Warning("Direction must be normalized.");
        direction /= length;
    }
    body.SetVelocity(direction * body.Velocity().Length());
}

}  // namespace QuenlowGames::Extensions
