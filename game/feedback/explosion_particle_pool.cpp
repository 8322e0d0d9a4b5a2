#include "game/feedback/explosion_particle_pool.h"
#include "engine/core/placement.h"
#include "engine/core/runtime.h"

#include <stdexcept>
#include <string>

namespace GameCore::Pools {

void ExplosionParticlePool::Describe(kv::Schema<ExplosionParticlePool>& s) {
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
    kv::Runtime& runtime = *Owner().GetRuntime();
    // Switching the pool's object off ends its routine, and with it every release still waiting.
    if (!runtime.Routines().IsRunning(killRoutine_)) {
        releases_.clear();
        releaseHead_ = 0;
    }
    releases_.push_back({&particle, kv::RoutineScheduler::BeginGameWait(runtime.GetTime(), 1)});
    if (!runtime.Routines().IsRunning(killRoutine_)) killRoutine_ = StartRoutine(KillRoutine());
}

kv::Routine ExplosionParticlePool::KillRoutine() {
    while (releaseHead_ < releases_.size()) {
        co_await kv::NextFrame{};
        ReleaseElapsed();
    }
}

void ExplosionParticlePool::ReleaseElapsed() {
    const kv::TimeState& time = Owner().GetRuntime()->GetTime();
    while (releaseHead_ < releases_.size() && kv::RoutineScheduler::Elapsed(releases_[releaseHead_].wait, time)) {
        Release(releases_[releaseHead_++].copy);
    }
    if (releaseHead_ == releases_.size()) {
        releases_.clear();
        releaseHead_ = 0;
    } else if (releaseHead_ >= 64 && releaseHead_ * 2 >= releases_.size()) {
        releases_.erase(releases_.begin(), releases_.begin() + static_cast<std::ptrdiff_t>(releaseHead_));
        releaseHead_ = 0;
    }
}

}  // namespace GameCore::Pools
