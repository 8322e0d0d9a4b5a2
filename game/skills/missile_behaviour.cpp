/*
 * Using the skill scans for the nearest living target around the ship and, if there is one, spawns
 * a missile at the ship and hands it that target. From then on the missile steers itself, and this
 * asset keeps no reference to it.
 */
#include "game/skills/missile_behaviour.h"

#include <stdexcept>

#include "engine/core/field_error.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween_service.h"
#include "game/combat/i_damageable.h"
#include "game/skills/missile_projectile.h"

void MissileBehaviour::Describe(kv::Schema<MissileBehaviour>& s) {
    SkillBehaviour::Describe(s);
    s.Field("missileTemplate", &MissileBehaviour::missileTemplate);
    s.Field("targetLayer", &MissileBehaviour::targetLayer);
}

void MissileBehaviour::UseSkill() {
    SkillUser& owner = RequireUser();
    if (!missileTemplate) throw std::logic_error("skill " + Path() + ": no missile template");
    const kv::Vec3 from = owner.Place().Position();
    kv::Placement* target = ScanTargets(from);
    if (!target) return;
    MissileProjectile& missile = kv::Spawn(*missileTemplate, nullptr, true);
    kv::Placement& p = missile.Place();
    p.SetPosition(from);
    // The missile starts at no size and grows to full scale; the link ties that tween to the
    // missile's object, which may be gone before the growth ends.
    p.SetLocalScale(kv::Vec3::Zero());
    kv::Tweens::Scale(p, 1.0f, 0.5f).SetLink(missile.Owner());
    // Without this call the missile would hang still, as its update does nothing until it has a
    // target.
    missile.Init(*target);
}

kv::Placement* MissileBehaviour::ScanTargets(kv::Vec3 scanPosition) {
    // Starting at the radius leaves out an object whose collider reaches into the sphere but whose
    // position is 100 or more away.
    float bestDistance = kScanRadius;
    kv::Placement* best = nullptr;
    int seen = 0;
    // The first kMaxTargets colliders in the query's order are the candidates, as a buffer of that size
    // would hold them.
    kv::Physics::OverlapSphere(scanPosition, kScanRadius, targetLayer, [&](kv::Collider& c) {
        kv::SceneObject& o = c.Owner();
        auto* damageable = o.GetComponent<IDamageable>();
        if (damageable && !damageable->IsDead()) {
            const float d = kv::Vec3::Distance(scanPosition, o.Place().Position());
            if (d < bestDistance) {
                bestDistance = d;
                best = &o.Place();
            }
        }
        // Dead and undamageable objects count as well; the 20th collider returns false, which ends
        // the query.
        return ++seen < kMaxTargets;
    });
    return best;
}

void MissileBehaviour::Validate() const {
    ValidateRepeatRate();
    if (!missileTemplate) throw kv::FieldError("missileTemplate", "is missing: no missile to launch");
    if (targetLayer.Empty()) throw kv::FieldError("targetLayer", "is empty: no target could be found");
}
