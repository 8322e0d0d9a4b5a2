/*
 * Moves the missile a step towards its target's current position on each update, once Init has
 * supplied the target. Within the threshold it releases its effect, deals its damage once and
 * destroys itself; if the target vanishes first, it ends the same way without damage.
 */
#include "game/skills/missile_projectile.h"

#include "engine/core/field_error.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "game/libraries/utilities/effect_sound.h"
#include "game/combat/i_damageable.h"

void MissileProjectile::Describe(kv::Schema<MissileProjectile>& s) {
    s.Field("damage", &MissileProjectile::damage);
    s.Field("speed", &MissileProjectile::speed);
    s.Field("speedingCurve", &MissileProjectile::speedingCurve);
    s.Field("distanceThreshold", &MissileProjectile::distanceThreshold);
    s.Field("particle", &MissileProjectile::particle);
}

void MissileProjectile::Init(kv::Placement& target) {
    initialized = true;
    targetPlacement = target;
}

void MissileProjectile::ReleaseParticle() {
    if (!particle) return;
    particle->Detach();
    particle->Play();
    GameCore::PlayEffectSound(*particle);
}

void MissileProjectile::OnUpdate() {
    // Once hitTarget is set, a further update cannot deal the damage again.
    if (!initialized || hitTarget) return;
    if (!targetPlacement) {
        // The target's object was removed before arrival: nothing left to fly to.
        hitTarget = true;
        ReleaseParticle();
        kv::Destroy(Owner());
        return;
    }
    const float dt = kv::Time::DeltaTime();
    // The clock stops at 1, so the curve is read from 0 to 1 and its value at 1 holds for the rest
    // of the flight.
    currentTime = kv::Mathf::Clamp01(currentTime + dt);
    const float k = speedingCurve.Evaluate(currentTime);
    kv::Placement& p = Place();
    const kv::Vec3 target = targetPlacement->Position();
    // With speed 20, a curve value of 0.5 and a dt of 0.02 the step is 0.2; MoveTowards stops at
    // the target instead of passing it.
    p.SetPosition(kv::Vec3::MoveTowards(p.Position(), target, speed * k * dt));
    p.LookAt(target);
    if (kv::Vec3::Distance(p.Position(), target) >= distanceThreshold) return;
    auto* damageable = targetPlacement.Owner()->GetComponent<IDamageable>();
    if (!damageable) return;
    ReleaseParticle();
    damageable->TakeDamage(static_cast<float>(damage));
    hitTarget = true;
    kv::Destroy(Owner());
}

void MissileProjectile::Validate() const {
    if (speedingCurve.Keys().empty()) throw kv::FieldError("speedingCurve", "is missing: the missile would not fly");
    // Written as a negation so that NaN is refused too.
    if (!(speed > 0)) throw kv::FieldError("speed", "must be above 0: the missile would not fly");
    kv::RequireNotNegative("damage", damage);
    kv::RequireNotNegative("distanceThreshold", distanceThreshold);
}
