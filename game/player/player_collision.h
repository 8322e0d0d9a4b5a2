#pragma once
// The ship's forward probe: is there something to run into ahead? Rays run along the heading from the
// ship's centre line and, with a beam, from its two sides, so a bow meeting a shore at a slant is seen too.

#include "engine/core/component.h"
#include "engine/math/layer_bits.h"
#include "engine/math/vec3.h"
#include "engine/physics/physics_world.h"

namespace GameCore::Movement {

class PlayerCollision : public kv::Component {
    KV_COMPONENT(PlayerCollision)
public:
    static void Describe(kv::Schema<PlayerCollision>& s);

    /// The layers that block the ship. Keep the ship's own layers and pickups out: the probe starts at
    /// the ship's position and sees trigger colliders.
    kv::LayerBits layerMask;
    /// How far ahead of the ship's position the probe looks.
    float reach = 1;
    /// Half the hull's width: the side rays start this far to either side (0: the centre ray alone).
    float halfBeam = 0;
    /// From the ship's position to its bow: the movement keeps the bow out of what the probe sees.
    float bowDistance = 0;

    /// The probe of the latest frame hit something.
    bool Collision() const { return collision; }
    /// The nearest hit of the latest frame's probe, with the mean normal of its rays that hit
    /// (meaningful while Collision is true).
    const kv::RaycastHit& Hit() const { return hit; }

    /// Casts the probe's rays from `origin` along `forward` (unit, level) up to `distance`; writes the
    /// nearest hit, with the mean normal of the rays that hit, into `nearest`; returns whether any hit.
    bool Probe(kv::Vec3 origin, kv::Vec3 forward, float distance, kv::RaycastHit& nearest) const;

    void OnUpdate() override;

private:
    bool collision = false;
    kv::RaycastHit hit;
};

}  // namespace GameCore::Movement
