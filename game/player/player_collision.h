#pragma once
// The ship's forward probe: is there something to run into within one unit ahead?

#include "engine/core/component.h"
#include "engine/math/layer_bits.h"

namespace GameCore::Movement {

class PlayerCollision : public kv::Component {
    KV_COMPONENT(PlayerCollision)
public:
    static void Describe(kv::Schema<PlayerCollision>& s);

    /// The layers that block the ship. Keep the ship's own layers and pickups out: the probe starts at
    /// the ship's position and sees trigger colliders.
    kv::LayerBits layerMask;

    /// The probe of the latest frame hit something.
    bool Collision() const { return collision; }

    void OnUpdate() override;

private:
    bool collision = false;
};

}  // namespace GameCore::Movement
