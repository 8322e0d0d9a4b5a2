#pragma once
// ExplosionParticlePool: a pooled explosion where each cannon ball lands, switched off a second later.

#include <cstddef>
#include <vector>

#include "engine/core/routine_scheduler.h"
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
    kv::Routine KillRoutine();
    void ReleaseElapsed();

    kv::Ref<DataAssetEvents::GameEventVec3> onShotEvent;

    // Every hand-out is switched off the same time later, so the releases fall due in the order of the
    // hand-outs: one queue and one routine that looks at its front each frame, instead of a routine each.
    struct PendingRelease {
        Particle* copy;
        kv::RoutineScheduler::GameWait wait;
    };
    std::vector<PendingRelease> releases_;
    std::size_t releaseHead_ = 0;
    kv::RoutineHandle killRoutine_;
};

}  // namespace GameCore::Pools
