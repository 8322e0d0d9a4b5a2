#pragma once
// MissileProjectile: flies straight at its target's current position, speeding up along its curve, and
// damages it on arrival. A missile whose target's object is gone is destroyed.

#include "engine/core/component.h"
#include "engine/core/placement_ref.h"
#include "engine/core/scene_object.h"
#include "engine/math/curve.h"
#include "engine/render/particle_system.h"

class MissileProjectile : public kv::Component {
    KV_COMPONENT(MissileProjectile)
public:
    static void Describe(kv::Schema<MissileProjectile>& s);
    /// Run when the file is read: refuses the values that would leave it unusable.
    void Validate() const;

    void Init(kv::Placement& target);
    bool Initialized() const { return initialized; }
    /// The target's object; null before Init and once it is destroyed.
    kv::SceneObject* Target() const { return targetPlacement.Owner(); }

    void OnUpdate() override;

private:
    /// The impact effect stays behind, playing, where the missile ends.
    void ReleaseParticle();

    int damage = 10;
    float speed = 0;
    kv::Curve speedingCurve;
    float distanceThreshold = 0.5f;
    kv::Ref<kv::ParticleSystem> particle;
    float currentTime = 0;
    kv::PlacementRef targetPlacement;
    bool initialized = false;
    bool hitTarget = false;
};
