/*
 * Flies a launched ball to its landing point and deals its damage there. Init fixes the path from
 * wherever the ball stands, so the ball must be placed before the call. Each physics step then
 * advances the clock and moves the ball, until the progress reaches 1; that step does the damage,
 * raises the landing event and hands the ball back to the pool. The initialized flag keeps a
 * waiting ball still.
 */
#include "game/combat/cannon_ball.h"

#include <vector>

#include "engine/core/field_error.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/combat/cannon_ball_pool.h"
#include "game/combat/i_damageable.h"
#include "game/combat/player_health.h"
#include "game/libraries/events/game_event_shot_arg.h"
#include "game/libraries/events/game_event_vec3.h"

namespace GameCore::Combat {

using GameCore::Pools::CannonBallPool;

namespace {
constexpr float kBlastRadius = 0.5f;
}  // namespace

void CannonBall::Describe(kv::Schema<CannonBall>& s) {
    s.Field("DamagableLayer", &CannonBall::damagableLayer);
    s.Field("speed", &CannonBall::speed);
    s.Field("heightMultiplier", &CannonBall::heightMultiplier);
    s.Field("onShotEvent", &CannonBall::onShotEvent);
    s.Field("onShot", &CannonBall::onShot);
    s.Field("motionCurve", &CannonBall::motionCurve);
}

void CannonBall::Validate() const {
    if (motionCurve.Keys().empty()) throw kv::FieldError("motionCurve", "has no keys: the ball would never arrive");
}

void CannonBall::OnCreate() { pool = kv::FindFirst<CannonBallPool>(); }

// The lift grows with the distance: a shot of 20 units with a multiplier of 0.25 lifts the control
// point by 5.
void CannonBall::Init(kv::Vec3 landingPoint) {
    startPos = Place().Position();
    target = landingPoint;
    distance = (target - startPos).Length();
    highestPoint = distance * heightMultiplier;
    initialized = true;
}

void CannonBall::OnPhysicsStep() {
    if (!initialized) return;
    timeCounter += kv::Time::DeltaTime();
    // Progress is the share of distance / speed that has passed, scaled by the curve's value at
    // that second. Over 10 units at speed 5 the flight nominally takes 2 seconds, so after 1
    // second a curve value of 1 gives 0.5, and a value of 2 already gives 1.
    lerpDuration = motionCurve.Evaluate(timeCounter) * timeCounter / (distance / speed);
    const float c = kv::Mathf::Clamp01(lerpDuration);

    // A quadratic blend whose control point is the ball's last position lifted, so the arc follows the
    // ball and lands exactly on the target when c reaches 1.
    const kv::Vec3 lifted = Place().Position() + kv::Vec3(0, highestPoint, 0);
    const kv::Vec3 lerp1 = startPos + (lifted - startPos) * c;
    const kv::Vec3 lerp2 = lifted + (target - lifted) * c;
    // At c = 0.5 the start and the target weigh a quarter each and the lifted point a half.
    Place().SetPosition(lerp1 + (lerp2 - lerp1) * c);

    // Tests the unclamped progress; a step that overshoots 1 has still been placed on the target,
    // through c.
    if (lerpDuration < 1) return;
    // Init leaves the clock alone, so it goes back to 0 here for the ball's next flight.
    timeCounter = 0;
    initialized = false;
    ArrivalDamage();
    if (onShotEvent) onShotEvent->Raise(Place().Position());
    // Comes last, since the damage and the event above still read the ball's position. Without a
    // pool the ball stays idle where it landed.
    if (CannonBallPool* p = pool.Get()) p->Release(this);
}

void CannonBall::ArrivalDamage() {
    const kv::Vec3 here = Place().Position();
    kv::Physics::OverlapSphere(here, kBlastRadius, damagableLayer, [&](kv::Collider& shape) {
        // A ship destroyed at once by an earlier hit shows no live components here.
        kv::SceneObject& hit = shape.Owner();
        IDamageable* damageable = hit.GetComponent<IDamageable>();
        if (!damageable) return true;
        damageable->TakeDamage(damage);
        const bool isPlayer = hit.GetComponent<PlayerHealth>() != nullptr;
        // Raised for each damageable hit, unlike onShotEvent, which is raised once per landing
        // even when nothing was hit.
        if (onShot) onShot->Raise(OnShotEventArg(here, damage, isPlayer));
        return true;
    });
}

}  // namespace GameCore::Combat
