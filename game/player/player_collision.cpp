/*
 * Casts one or three parallel rays and merges their hits into the nearest one with an averaged
 * normal; OnUpdate keeps the result of each frame, and other code can call Probe with its own
 * distance.
 */
#include "game/player/player_collision.h"

#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"

namespace GameCore::Movement {

void PlayerCollision::Describe(kv::Schema<PlayerCollision>& s) {
    s.Field("layerMask", &PlayerCollision::layerMask);
    s.Field("reach", &PlayerCollision::reach);
    s.Field("halfBeam", &PlayerCollision::halfBeam);
    s.Field("bowDistance", &PlayerCollision::bowDistance);
}

bool PlayerCollision::Probe(kv::Vec3 origin, kv::Vec3 forward, float distance, kv::RaycastHit& nearest) const {
    // The negated test turns away NaN as well as zero and negative distances.
    if (!(distance > 0)) return false;
    const kv::Vec3 side = kv::Vec3::Cross(kv::Vec3::Up(), forward) * halfBeam;
    const int rays = halfBeam > 0 ? 3 : 1;
    const kv::Vec3 offsets[3] = {kv::Vec3::Zero(), side, side * -1.0f};
    kv::Vec3 normals{};
    bool any = false;
    for (int i = 0; i < rays; ++i) {
        kv::RaycastHit h;
        if (!kv::Physics::Raycast(origin + offsets[i], forward, distance, layerMask, h)) continue;
        normals = normals + h.normal;
        // The caller's nearest may hold an old distance, so the first hit is taken without
        // comparing; with no hit it stays untouched.
        if (!any || h.distance < nearest.distance) nearest = h;
        any = true;
    }
    // A round shore meets the side rays at other slants than the centre's: its way round is their mean.
    if (any && normals.Length() > 1e-6f) nearest.normal = normals.Normalized();
    return any;
}

void PlayerCollision::OnUpdate() {
    const kv::Placement& p = Place();
    collision = Probe(p.Position(), p.Forward(), reach, hit);
}

}  // namespace GameCore::Movement
