#pragma once
// DashBehaviour: the ship lunges along its heading of the moment of use for a short burst of physics
// steps shaped by a curve, and stops at once when an obstacle lies just ahead.

#include "engine/core/scene_object.h"
#include "engine/math/curve.h"
#include "engine/math/layer_bits.h"
#include "engine/math/vec3.h"
#include "engine/render/particle_system.h"
#include "engine/routines/routine.h"
#include "game/skills/skill_behaviour.h"
#include "game/skills/skill_user.h"

class DashBehaviour : public SkillBehaviour {
    KV_DATA_ASSET(DashBehaviour)
public:
    static constexpr const char* MenuPath = "Korvessa/Combat/Skills/Dash";
    static void Describe(kv::Schema<DashBehaviour>& s);
    /// Run when the file is read: refuses the values that would leave the skill unusable.
    void Validate() const;

    SkillUser* User() const override { return user.Get(); }
    void SetUser(SkillUser* value) override { user = value; }
    void Init() override;
    /// Starts one dash routine on the user; a dash already running goes on beside it.
    void UseSkill() override;

    /// How far the probe looks ahead of the ship, world units.
    static constexpr float kProbeLength = 1.0f;

private:
    static kv::Routine Dash(kv::Ref<DashBehaviour> self, kv::Ref<kv::SceneObject> ship, kv::Vec3 offset,
                            kv::Ref<kv::ParticleSystem> wake);

    float distance = 0;
    float speed = 0;
    kv::LayerBits collisionLayer;
    kv::Curve dashCurve;
    /// Optional: a wake spawned on the ship for the length of each dash, then left to fade.
    kv::Ref<kv::ParticleSystem> dashEffect;
    kv::Ref<SkillUser> user;
    kv::Ref<kv::SceneObject> userPlacement;
};
