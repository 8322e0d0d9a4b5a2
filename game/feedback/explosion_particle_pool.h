#pragma once
// ExplosionParticlePool: a pooled explosion where each cannon ball lands, switched off a second later.

#include "engine/math/vec3.h"
#include "engine/routines/routine.h"
#include "game/feedback/particle.h"
#include "game/libraries/events/game_event_vec3.h"
#include "game/libraries/pool/pool_base.h"

namespace GameCore::Pools {

class ExplosionParticlePool : public PoolBase<Particle> {
    KV_COMPONENT(ExplosionParticlePool)
public:
    static void Describe(kv::Schema<ExplosionParticlePool>& s);

    /// Throws std::logic_error (naming the field) for a pool without copies: every landing would fail.
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void GetParticle(kv::Vec3 pos);
    kv::Routine KillRoutine(Particle* obj, float timeToDestroy);

    kv::Ref<DataAssetEvents::GameEventVec3> onShotEvent;
};

}  // namespace GameCore::Pools
