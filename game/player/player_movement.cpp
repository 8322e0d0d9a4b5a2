/*
 * Turns the ship toward the stick in each physics step, tilts its model, then moves it along the
 * new heading by an amount read from a curve. Steering, throttle and the shore hit come from
 * PlayerInputHandler and PlayerCollision on the same object, which refresh them in OnUpdate rather
 * than in the physics step. A hit bends the heading along the shore, and a fresh probe after the
 * move pushes the bow back out.
 */
#include "game/player/player_movement.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/quat.h"
#include "engine/physics/physics_world.h"

namespace GameCore::Movement {

void PlayerMovement::Describe(kv::Schema<PlayerMovement>& s) {
    s.Field("speedingCurve", &PlayerMovement::speedingCurve);
    s.Field("breakingCurve", &PlayerMovement::breakingCurve);
    s.Field("speed", &PlayerMovement::speed);
    s.Field("maxTurningAngle", &PlayerMovement::maxTurningAngle);
    s.Field("maxHorizontalSlope", &PlayerMovement::maxHorizontalSlope);
    s.Field("maxVerticalSlope", &PlayerMovement::maxVerticalSlope);
    s.Field("shipModel", &PlayerMovement::shipModel);
}

// Without a PlayerInputHandler the physics step does nothing; without a PlayerCollision the ship
// moves with no shore test.
void PlayerMovement::OnCreate() {
    _placement = &Place();
    inputHandler = Owner().GetComponent<PlayerInputHandler>();
    _collision = Owner().GetComponent<PlayerCollision>();
    if (!inputHandler) kv::Log::Error(DebugName() + ": needs a PlayerInputHandler on its object");
    if (!_collision) kv::Log::Error(DebugName() + ": needs a PlayerCollision on its object");
}

void PlayerMovement::OnPhysicsStep() {
    if (!inputHandler) return;
    if (inputHandler->Direction().Length() > 0) CalculateRotation();
    CalculateMovement();
}

void PlayerMovement::CalculateRotation() {
    const kv::Vec3 look{inputHandler->Horizontal(), 0, inputHandler->Vertical()};
    if (look != kv::Vec3::Zero()) {
        const kv::Quat wanted = kv::Quat::LookRotation(look, kv::Vec3::Up());
        const kv::Quat current = _placement->Rotation();
        // A heading that already reads as equal is taken over as it is, with no sliver of a turn left.
        _placement->SetRotation(current == wanted
                                    ? wanted
                                    : kv::Quat::RotateTowards(current, wanted, maxTurningAngle * kv::Time::DeltaTime()));
    }
    HorizontalModelRotation();
    VerticalModelRotation();
}

void PlayerMovement::HorizontalModelRotation() {
    if (!shipModel) return;
    const float t = kv::Mathf::Clamp01((inputHandler->Horizontal() + 1) * 0.5f);
    // With a maximum of 20, a stick at 0.5 gives t = 0.75 and a lean of 10; a centred stick gives
    // 0.
    const float lean = -maxHorizontalSlope + 2 * maxHorizontalSlope * t;
    kv::Placement& model = shipModel->Place();
    model.SetLocalRotation(kv::Quat::Lerp(model.LocalRotation(), kv::Quat::Euler(0, 0, lean), kv::Time::DeltaTime()));
}

void PlayerMovement::VerticalModelRotation() {
    if (!shipModel) return;
    const float t = kv::Mathf::Clamp01((inputHandler->Vertical() + 1) * 0.5f);
    // Runs from 0 with the stick fully down to -maxVerticalSlope fully up, so a level stick gives
    // half the pitch.
    const float pitch = -(maxVerticalSlope * t);
    kv::Placement& model = shipModel->Place();
    model.SetLocalRotation(kv::Quat::Lerp(model.LocalRotation(), kv::Quat::Euler(pitch, 0, 0), kv::Time::DeltaTime()));
}

void PlayerMovement::CalculateMovement() {
    kv::Vec3 heading = _placement->Forward();
    if (_collision && _collision->Collision()) {
        // Against a shore the ship keeps the part of its heading along the surface and slides; nearly
        // head-on it stands, and the ramp starts again from nothing once the way is clear.
        heading = AlongSurface(heading, _collision->Hit().normal);
        if (heading.Length() < kStandingShare) {
            inputHandler->SetCurveEvaluator(0);
            KeepBowOutside();
            return;
        }
    }
    const kv::Curve& curve = inputHandler->Speeding() ? speedingCurve : breakingCurve;
    moveAmount = speed * kv::Time::DeltaTime() * curve.Evaluate(inputHandler->CurveEvaluator());
    const kv::Vec3 p = _placement->Position();
    // One step covers at most 1 unit, and a heading shortened by a shore covers less.
    _placement->SetPosition(p + heading * kv::Mathf::Min(moveAmount, 1.0f));
    KeepBowOutside();
}

kv::Vec3 PlayerMovement::AlongSurface(kv::Vec3 heading, kv::Vec3 normal) {
    const kv::Vec3 n = kv::Vec3{normal.x, 0, normal.z}.Normalized();
    const float into = kv::Vec3::Dot(heading, n);
    // Heading (0, 0, 1) against normal (0.6, 0, -0.8) has into = -0.8 and leaves (0.48, 0, 0.36),
    // of length 0.6. A heading already pointing away is kept whole.
    return into < 0 ? heading - n * into : heading;
}

// Needed for a standing ship too, since the turn made earlier in the step can swing the bow into
// the shore.
void PlayerMovement::KeepBowOutside() {
    if (!_collision || !(_collision->bowDistance > 0)) return;
    const kv::Vec3 forward = _placement->Forward();
    kv::RaycastHit hit;
    if (!_collision->Probe(_placement->Position(), forward, _collision->bowDistance, hit)) return;
    // The bow lies behind the surface's plane by this much: push the ship back out along the normal.
    const kv::Vec3 n = kv::Vec3{hit.normal.x, 0, hit.normal.z}.Normalized();
    // With the bow at 2, a hit at 1.5 and a dot product of -0.8, the ship moves out by 0.4.
    const float depth = (_collision->bowDistance - hit.distance) * -kv::Vec3::Dot(forward, n);
    if (depth > 0) _placement->SetPosition(_placement->Position() + n * depth);
}

}  // namespace GameCore::Movement
