#pragma once
// ExplosionParticlePool: a pooled explosion where each cannon ball lands, switched off a second later.
// When its copies' particle systems are plain bursts, the pool plays them itself: one system per kind
// of burst (the copy's own, its flash's) holds every copy's particles, marked with the copy, and a copy
// switched on or off only tells the pool through its Particle.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/routine_scheduler.h"
#include "engine/math/vec3.h"
#include "engine/render/particle_system.h"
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
    friend class ::Particle;
    /// A copy switched on: its bursts into the kinds' systems, where the copy stands now.
    void Show(uint32_t slot);
    /// A copy switched off: its particles go.
    void Hide(uint32_t slot);
    void PlayBurstsHere();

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

    // One system per particle system of the template (in pre-order), holding every copy's bursts of it,
    // and where each copy's system of that kind stood: emitters_[slot * kinds + kind].
    struct Kind {
        kv::Ref<kv::ParticleSystem> system;
        int perCopy;  // a copy's burst, within its own system's cap
    };
    std::vector<Kind> kinds_;
    std::vector<const kv::Placement*> emitters_;
};

}  // namespace GameCore::Pools
