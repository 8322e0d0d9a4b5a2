/*
 * Passes being enabled or disabled on to the pool, by slot, while the pool reference resolves.
 */
#include "game/feedback/particle.h"

#include "game/feedback/explosion_particle_pool.h"

void Particle::OnEnable() {
    if (GameCore::Pools::ExplosionParticlePool* pool = player_.Get()) pool->Show(slot_);
}

void Particle::OnDisable() {
    if (GameCore::Pools::ExplosionParticlePool* pool = player_.Get()) pool->Hide(slot_);
}
