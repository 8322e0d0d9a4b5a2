/*
 * Takes a pooled particle for each landing event and returns it after a delay. OnStart fills the
 * pool and rejects an empty one, while the listener follows enable and disable, so an event can
 * arrive before the pool is filled.
 */
#include "game/feedback/explosion_particle_pool.h"
#include "engine/core/placement.h"

#include <stdexcept>
#include <string>

namespace GameCore::Pools {

void ExplosionParticlePool::Describe(kv::Schema<ExplosionParticlePool>& s) {
    // The base fields come along here, among them the initialCount that OnStart's error names.
    PoolBase<Particle>::Describe(s);
    s.Field("onShotEvent", &ExplosionParticlePool::onShotEvent);
}

void ExplosionParticlePool::OnStart() {
    InitPool();
    if (Count() == 0) {
        throw std::logic_error(Owner().Path() + ": ExplosionParticlePool field 'initialCount' must be at least 1");
    }
}

void ExplosionParticlePool::OnEnable() {
    if (onShotEvent) onShotEvent->AddListener(this, &ExplosionParticlePool::GetParticle);
}

void ExplosionParticlePool::OnDisable() {
    if (onShotEvent) onShotEvent->RemoveListener(this, &ExplosionParticlePool::GetParticle);
}

void ExplosionParticlePool::GetParticle(kv::Vec3 pos) {
    // A landing before the pool has started (same frame as the level's start) has nothing to show yet.
    if (Count() == 0) return;
    Particle& particle = Get(pos);
    // Each landing runs its own one-second routine, so overlapping explosions are released
    // independently.
    StartRoutine(KillRoutine(&particle, 1));
}

kv::Routine ExplosionParticlePool::KillRoutine(Particle* obj, float timeToDestroy) {
    co_await kv::WaitSeconds{timeToDestroy};
    Release(obj);
}

}  // namespace GameCore::Pools
