#include "game/feedback/explosion_particle_pool.h"
#include "engine/core/placement.h"
#include "engine/core/runtime.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "engine/core/scene_object.h"
#include "engine/services/audio_source.h"
#include "game/feedback/audio_randomizer.h"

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
    PlayBurstsHere();
}

namespace {

/// A system that, switched on, only bursts once where it stands.
bool PlainBurst(const kv::ParticleSystem& ps) {
    return ps.Enabled() && ps.playOnEnable && !ps.loop && ps.rateOverTime == 0;
}

/// Whether the pool can play a copy's effect itself: nothing on it but the marker, its sounds and plain
/// bursts, on objects that are all on, so switching a copy on means exactly its bursts, its pitch and its
/// sound. Anything else (another component, a looping system) keeps the copies' own systems.
bool PlayableAsBursts(const kv::SceneObject& o) {
    if (!o.ActiveSelf()) return false;
    for (const auto& c : o.Components()) {
        const std::type_info& type = typeid(*c);
        if (type == typeid(kv::ParticleSystem)) {
            if (!PlainBurst(static_cast<const kv::ParticleSystem&>(*c))) return false;
        } else if (type != typeid(Particle) && type != typeid(GameCore::AudioRandomizer) && type != typeid(kv::AudioSource)) {
            return false;
        }
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        if (!PlayableAsBursts(o.Child(i))) return false;
    }
    return true;
}

/// The particle systems of a hierarchy in pre-order.
void CollectSystems(kv::SceneObject& o, std::vector<kv::ParticleSystem*>& out) {
    for (const auto& c : o.Components()) {
        if (auto* ps = dynamic_cast<kv::ParticleSystem*>(c.get())) out.push_back(ps);
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) CollectSystems(o.Child(i), out);
}

/// Destroys every component of a hierarchy but its particle systems.
void KeepOnlySystems(kv::Runtime& runtime, kv::SceneObject& o) {
    std::vector<kv::Component*> others;
    for (const auto& c : o.Components()) {
        if (!dynamic_cast<kv::ParticleSystem*>(c.get())) others.push_back(c.get());
    }
    for (kv::Component* c : others) runtime.DestroyNow(*c);
    for (size_t i = 0; i < o.ChildCount(); ++i) KeepOnlySystems(runtime, o.Child(i));
}

}  // namespace

void ExplosionParticlePool::PlayBurstsHere() {
    const Particle* original = Template().Get();
    if (!original || !PlayableAsBursts(original->Owner())) return;
    kv::Runtime& runtime = *Owner().GetRuntime();
    // The kinds: a copy of the template, off while it is stripped to its systems, which never play alone.
    kv::SceneObject& holder = runtime.CreateObject("Bursts", &Place());
    holder.SetActive(false);
    kv::SceneObject& kindsCopy = kv::Spawn(original->Owner(), &holder.Place(), true);
    std::vector<kv::ParticleSystem*> systems;
    CollectSystems(kindsCopy, systems);
    KeepOnlySystems(runtime, kindsCopy);
    kinds_.clear();
    for (kv::ParticleSystem* ps : systems) {
        const int perCopy = std::min(ps->burstCount, ps->maxParticles);
        ps->playOnEnable = false;
        // Each copy's burst stays within its own system's cap; the kind holds them all.
        ps->maxParticles = 100000;
        kinds_.push_back({kv::Ref<kv::ParticleSystem>(ps), perCopy});
    }
    // The copies keep their objects, marker and sounds; their systems give way to the kinds'.
    emitters_.clear();
    for (size_t slot = 0; slot < Count(); ++slot) {
        Particle* copy = CopyAt(slot);
        if (!copy) continue;
        std::vector<kv::ParticleSystem*> own;
        CollectSystems(copy->Owner(), own);
        if (own.size() != kinds_.size()) return;  // cannot happen: copies are made alike
        for (kv::ParticleSystem* ps : own) {
            emitters_.push_back(&ps->Place());
            runtime.DestroyNow(*ps);
        }
        copy->player_ = this;
        copy->slot_ = static_cast<uint32_t>(slot);
    }
    holder.SetActive(true);
}

void ExplosionParticlePool::Show(uint32_t slot) {
    const size_t first = static_cast<size_t>(slot) * kinds_.size();
    for (size_t k = 0; k < kinds_.size(); ++k) {
        kv::ParticleSystem* system = kinds_[k].system.Get();
        // Nothing reads the kinds' particles but the frame's drawing: headless there is nothing to make.
        if (!system || !system->Drawn()) continue;
        const kv::Placement& at = *emitters_[first + k];
        system->EmitBurst(kinds_[k].perCopy, at.Position(), at.Rotation(), slot + 1);
    }
}

void ExplosionParticlePool::Hide(uint32_t slot) {
    for (const Kind& kind : kinds_) {
        if (kv::ParticleSystem* system = kind.system.Get()) system->ClearTagged(slot + 1);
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
