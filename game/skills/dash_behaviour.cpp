#include "game/skills/dash_behaviour.h"

#include "engine/core/field_error.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"

void DashBehaviour::Describe(kv::Schema<DashBehaviour>& s) {
    SkillBehaviour::Describe(s);
    s.Field("distance", &DashBehaviour::distance);
    s.Field("speed", &DashBehaviour::speed);
    s.Field("collisionLayer", &DashBehaviour::collisionLayer);
    s.Field("dashCurve", &DashBehaviour::dashCurve);
    s.Field("dashEffect", &DashBehaviour::dashEffect);
}

void DashBehaviour::Init() {
    useAmount = 0;
    userPlacement = &RequireUser().Owner();
}

void DashBehaviour::UseSkill() {
    SkillUser& owner = RequireUser();
    if (!userPlacement) userPlacement = &owner.Owner();
    // The heading is fixed now; later steering does not bend the dash.
    const kv::Vec3 offset = userPlacement->Place().Forward() * distance;
    kv::Ref<kv::ParticleSystem> wake;
    if (dashEffect) wake = &kv::Spawn(*dashEffect, &userPlacement->Place(), true);
    owner.StartRoutine(Dash(this, userPlacement, offset, wake));
}

kv::Routine DashBehaviour::Dash(kv::Ref<DashBehaviour> self, kv::Ref<kv::SceneObject> ship, kv::Vec3 offset,
                                kv::Ref<kv::ParticleSystem> wake) {
    float lerpTime = 0;
    const float localSpeed = self->speed;  // a running dash keeps the speed it started with
    // The wake stays where the dash ended and fades out on its own.
    auto end = [&wake] {
        if (wake) wake->Detach();
    };
    for (bool first = true;; first = false) {
        if ((!first && lerpTime >= 1) || !self || !ship) {
            end();
            co_return;
        }
        kv::Placement& p = ship->Place();
        const kv::Vec3 position = p.Position();
        // The probe follows the ship's heading of this step, which may have turned since the use.
        if (kv::Physics::Raycast(position, p.Forward(), kProbeLength, self->collisionLayer)) {
            end();
            co_return;
        }
        lerpTime += static_cast<float>(kv::Time::FixedDeltaTime()) * localSpeed;
        const float t = kv::Mathf::Clamp01(self->dashCurve.Evaluate(lerpTime));
        p.SetPosition(position + offset * t);
        co_await kv::WaitPhysicsStep{};
    }
}

void DashBehaviour::Validate() const {
    ValidateRepeatRate();
    if (dashCurve.Keys().empty()) throw kv::FieldError("dashCurve", "is missing: the dash would not move");
    if (!(speed > 0)) throw kv::FieldError("speed", "must be above 0: the dash would never end");
    kv::RequireNotNegative("distance", distance);
}
