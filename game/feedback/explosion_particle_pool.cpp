#include "game/feedback/explosion_particle_pool.h"
#include "engine/core/placement.h"
#include "engine/core/runtime.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "engine/core/scene_object.h"
#include "engine/math/random.h"
#include "engine/services/audio.h"
#include "engine/services/audio_source.h"
#include "game/feedback/audio_randomizer.h"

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
    TakeOver();
}

namespace {

/// A system that, switched on, only bursts once where it stands.
bool PlainBurst(const kv::ParticleSystem& ps) {
    return ps.Enabled() && ps.playOnEnable && !ps.loop && ps.rateOverTime == 0;
}

/// Whether the pool can play a copy itself: on its object the marker, at most one pitch randomizer and one
/// sound, and plain bursts; below it plain bursts only; every object on and every component enabled. So
/// switching a copy on means exactly its pitch, its sound and its bursts. Anything else (another
/// component, a looping system) has the copies switched on and off.
bool PlayableAsBursts(const kv::SceneObject& o, bool root) {
    if (!o.ActiveSelf()) return false;
    int randomizers = 0, sounds = 0;
    for (const auto& c : o.Components()) {
        const kv::Component& component = *c;
        if (!component.Enabled()) return false;
        const std::type_info& type = typeid(component);
        if (type == typeid(kv::ParticleSystem)) {
            if (!PlainBurst(static_cast<const kv::ParticleSystem&>(*c))) return false;
        } else if (root && type == typeid(GameCore::AudioRandomizer)) {
            ++randomizers;
        } else if (root && type == typeid(kv::AudioSource)) {
            ++sounds;
        } else if (!root || type != typeid(Particle)) {
            return false;
        }
    }
    if (randomizers > 1 || sounds > 1) return false;
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        if (!PlayableAsBursts(o.Child(i), false)) return false;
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

void ExplosionParticlePool::TakeOver() {
    const Particle* original = Template().Get();
    if (!original || !PlayableAsBursts(original->Owner(), true)) return;
    const kv::SceneObject& blast = original->Owner();
    kv::Runtime& runtime = *Owner().GetRuntime();
    // The kinds: a copy of the template, off while it is stripped to its systems, which never play alone.
    kv::SceneObject& holder = runtime.CreateObject("Bursts", &Place());
    holder.SetActive(false);
    kv::SceneObject& kindsCopy = kv::Spawn(blast, &holder.Place(), true);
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
    const auto* randomizer = blast.GetComponent<GameCore::AudioRandomizer>();
    const auto* sound = blast.GetComponent<kv::AudioSource>();
    drawsPitch_ = randomizer && sound;
    if (randomizer) pitchRange_ = randomizer->PitchRange();
    sounds_ = sound && sound->playOnEnable;
    if (sound) {
        clip_ = sound->clip;
        volume_ = sound->volume;
    }
    // The copies stay off for good: they keep the ring's places, and their systems give way to the kinds'.
    emitters_.clear();
    slots_.assign(Count(), Slot{});
    for (size_t slot = 0; slot < Count(); ++slot) {
        Particle* copy = CopyAt(slot);
        if (!copy) throw std::logic_error("pool " + Owner().Path() + " lost a copy: copies are never destroyed alone");
        if (sound) slots_[slot].pitch = sound->pitch;
        std::vector<kv::ParticleSystem*> own;
        CollectSystems(copy->Owner(), own);
        for (kv::ParticleSystem* ps : own) {
            emitters_.push_back(&ps->Place());
            runtime.DestroyNow(*ps);
        }
    }
    sounding_.reserve(Count());
    playsCopies_ = true;
    holder.SetActive(true);
}

bool ExplosionParticlePool::Showing(std::size_t copy) const {
    if (playsCopies_) return slots_.at(copy).on;
    const Particle* p = CopyAt(copy);
    return p && p->Owner().ActiveSelf();
}

void ExplosionParticlePool::Show(uint32_t slot) {
    Slot& s = slots_[slot];
    // The copy's pitch randomizer draws from the shared random numbers, exactly once, as its enabling did.
    if (drawsPitch_) s.pitch = kv::Random::Range(pitchRange_.x, pitchRange_.y);
    if (sounds_ && !s.sound) {
        s.sound = true;
        sounding_.push_back(slot);
    }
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
    slots_[slot].sound = false;
    for (const Kind& kind : kinds_) {
        if (kv::ParticleSystem* system = kind.system.Get()) system->ClearTagged(slot + 1);
    }
}

void ExplosionParticlePool::OnEnable() {
    if (onShotEvent) onShotEvent->AddListener(this, &ExplosionParticlePool::GetParticle);
    // Its object back on: the copies that were on come on again, in the order they were made.
    if (hierarchyOff_) {
        hierarchyOff_ = false;
        for (uint32_t slot = 0; slot < slots_.size(); ++slot) {
            if (slots_[slot].on) Show(slot);
        }
    }
}

void ExplosionParticlePool::OnDisable() {
    if (onShotEvent) onShotEvent->RemoveListener(this, &ExplosionParticlePool::GetParticle);
    // Its object switched off takes the copies' effects with it (they stay on, as their flags would).
    if (playsCopies_ && !Owner().ActiveInHierarchy()) {
        hierarchyOff_ = true;
        for (uint32_t slot = 0; slot < slots_.size(); ++slot) {
            if (slots_[slot].on) Hide(slot);
        }
    }
}

void ExplosionParticlePool::OnLateUpdate() {
    for (uint32_t slot : sounding_) {
        Slot& s = slots_[slot];
        if (!s.sound) continue;
        s.sound = false;
        kv::Audio::Play(clip_, volume_, s.pitch);
    }
    sounding_.clear();
}

void ExplosionParticlePool::GetParticle(kv::Vec3 pos) {
    // A landing before the pool has started (same frame as the level's start) has nothing to show yet.
    if (Count() == 0) return;
    uint32_t slot;
    if (playsCopies_) {
        slot = static_cast<uint32_t>(Take(pos));
        if (!slots_[slot].on) {
            slots_[slot].on = true;
            Show(slot);
        }
    } else {
        slot = static_cast<uint32_t>(FrontIndex());
        Get(pos);
    }
    kv::Runtime& runtime = *Owner().GetRuntime();
    // Switching the pool's object off ends its routine, and with it every release still waiting.
    if (!runtime.Routines().IsRunning(killRoutine_)) {
        releases_.clear();
        releaseHead_ = 0;
    }
    releases_.push_back({slot, kv::RoutineScheduler::BeginGameWait(runtime.GetTime(), 1)});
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
        const uint32_t slot = releases_[releaseHead_++].slot;
        if (!playsCopies_) {
            Release(CopyAt(slot));
        } else if (slots_[slot].on) {
            slots_[slot].on = false;
            Hide(slot);
        }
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
