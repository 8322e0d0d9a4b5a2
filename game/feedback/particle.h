#pragma once
// Particle: marks the pooled explosion effects. A pool that plays its copies' bursts itself (from one
// particle system per kind of burst) hears through it when a copy is switched on and off.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace GameCore::Pools {
class ExplosionParticlePool;
}

class Particle : public kv::Component {
    KV_COMPONENT(Particle)
public:
    static void Describe(kv::Schema<Particle>&) {}

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class GameCore::Pools::ExplosionParticlePool;
    kv::Ref<GameCore::Pools::ExplosionParticlePool> player_;  // the pool that plays this copy's bursts
    uint32_t slot_ = 0;                                       // which copy of that pool
};
