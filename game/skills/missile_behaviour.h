#pragma once
// MissileBehaviour: launches one homing missile at the nearest living damageable within 100 units of
// the ship; with none in reach the use is spent and nothing flies.

#include "engine/core/scene_object.h"
#include "engine/math/layer_bits.h"
#include "engine/math/vec3.h"
#include "game/skills/skill_behaviour.h"
#include "game/skills/skill_user.h"

namespace kv {
class Collider;
}
class MissileProjectile;

class MissileBehaviour : public SkillBehaviour {
    KV_DATA_ASSET(MissileBehaviour)
public:
    static constexpr const char* MenuPath = "Korvessa/Combat/Skills/Missile";
    static constexpr float kScanRadius = 100;
    /// At most this many colliders are considered, nearest or not, in the physics query's order.
    static constexpr int kMaxTargets = 20;
    static void Describe(kv::Schema<MissileBehaviour>& s);
    /// Run when the file is read: refuses the values that would leave the skill unusable.
    void Validate() const;

    SkillUser* User() const override { return user.Get(); }
    void SetUser(SkillUser* value) override { user = value; }
    /// Throws std::logic_error when no missile template is set.
    void UseSkill() override;

    /// The placement of the nearest living damageable among the first kMaxTargets colliders of targetLayer within
    /// 100 units (strictly nearer than 100; ties keep the earlier collider), or null.
    kv::Placement* ScanTargets(kv::Vec3 scanPosition);

private:
    kv::Ref<MissileProjectile> missileTemplate;
    kv::LayerBits targetLayer;
    kv::Ref<SkillUser> user;
};
