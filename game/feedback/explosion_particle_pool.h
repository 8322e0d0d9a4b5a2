#pragma once
// ExplosionParticlePool: a pooled explosion where each cannon ball lands, switched off a second later.
// When its template is a plain effect (the marker, a pitch randomizer and a sound on its object, particle
// systems that only burst once), the pool plays its copies itself instead of switching them on: each copy
// is a slot of the ring, shown or not, its pitch drawn and its sound played as the copy's would be, and
// its bursts go into one particle system per kind of burst (the copy's own, its flash's), marked with the
// copy. Any other template has its copies switched on and off.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/routine_scheduler.h"
#include "engine/math/vec2.h"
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
    void OnLateUpdate() override;

    /// Whether copy i (in the order the copies were made) is showing its explosion.
    bool Showing(std::size_t copy) const;
    /// Whether the pool plays its copies itself (see above).
    bool PlaysCopies() const { return playsCopies_; }

private:
    void GetParticle(kv::Vec3 pos);
    kv::Routine KillRoutine();
    void ReleaseElapsed();
    void TakeOver();
    /// What switching copy `slot` on would do: its pitch, its sound after the updates, its bursts.
    void Show(uint32_t slot);
    /// What switching it off would do: its particles go, a sound not yet started stays silent.
    void Hide(uint32_t slot);

    kv::Ref<DataAssetEvents::GameEventVec3> onShotEvent;

    // Every hand-out is switched off the same time later, so the releases fall due in the order of the
    // hand-outs: one queue and one routine that looks at its front each frame, instead of a routine each.
    struct PendingRelease {
        uint32_t slot;
        kv::RoutineScheduler::GameWait wait;
    };
    std::vector<PendingRelease> releases_;
    std::size_t releaseHead_ = 0;
    kv::RoutineHandle killRoutine_;

    // Playing the copies: each one's state as its object's would be.
    struct Slot {
        bool on = false;     // switched on (as the copy's own flag)
        bool sound = false;  // its sound waits for the end of the frame's updates
        float pitch = 1;
    };
    bool playsCopies_ = false;
    bool hierarchyOff_ = false;  // the pool's object was switched off with copies on
    std::vector<Slot> slots_;
    std::vector<uint32_t> sounding_;  // slots whose sound may start this frame
    // The copy's sound, as authored on the template.
    bool drawsPitch_ = false;
    kv::Vec2 pitchRange_{1, 1};
    bool sounds_ = false;
    std::string clip_;
    float volume_ = 1;
    // One system per particle system of the template (in pre-order), holding every copy's bursts of it,
    // and where each copy's system of that kind stands: emitters_[slot * kinds + kind].
    struct Kind {
        kv::Ref<kv::ParticleSystem> system;
        int perCopy;  // a copy's burst, within its own system's cap
    };
    std::vector<Kind> kinds_;
    std::vector<const kv::Placement*> emitters_;
};

}  // namespace GameCore::Pools
