/*
 * Casts a ray one unit forward from the object each frame, filtered by layerMask, and overwrites
 * collision, so no earlier result is kept.
 */
#include "game/player/player_collision.h"

#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"

namespace GameCore::Movement {

void PlayerCollision::Describe(kv::Schema<PlayerCollision>& s) { s.Field("layerMask", &PlayerCollision::layerMask); }

void PlayerCollision::OnUpdate() {
    const kv::Placement& p = Place();
    collision = kv::Physics::Raycast(p.Position(), p.Forward(), 1.0f, layerMask);
}

}  // namespace GameCore::Movement
