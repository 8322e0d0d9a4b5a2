/*
 * Turns the handler's steering and ramp into motion on each physics step: the heading first, then
 * the move along the new forward direction. The probe's flag stops the move but not the turn, so a
 * blocked ship can still steer away. Leaning touches the child model's local rotation and never
 * the heading.
 */
#include "game/player/player_movement.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/quat.h"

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

void PlayerMovement::OnCreate() {
    _placement = &Place();
    inputHandler = Owner().GetComponent<PlayerInputHandler>();
    _collision = Owner().GetComponent<PlayerCollision>();
    if (!inputHandler) kv::Log::Error(DebugName() + ": needs a PlayerInputHandler on its object");
    if (!_collision) kv::Log::Error(DebugName() + ": needs a PlayerCollision on its object");
}

void PlayerMovement::OnPhysicsStep() {
    if (!inputHandler) return;
    // With the stick at rest both the heading and the model's lean stay as they were.
    if (inputHandler->Direction().Length() > 0) CalculateRotation();
    CalculateMovement();
}

void PlayerMovement::CalculateRotation() {
    // Stick right is world x and stick up is world z, so the heading does not depend on where the
    // ship points now.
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
    // Steering from -1 to 1 maps onto the full lean range: with a slope of 20, Horizontal 0.5
    // gives t 0.75 and a lean of 10 degrees.
    const float lean = -maxHorizontalSlope + 2 * maxHorizontalSlope * t;
    kv::Placement& model = shipModel->Place();
    model.SetLocalRotation(kv::Quat::Lerp(model.LocalRotation(), kv::Quat::Euler(0, 0, lean), kv::Time::DeltaTime()));
}

void PlayerMovement::VerticalModelRotation() {
    if (!shipModel) return;
    const float t = kv::Mathf::Clamp01((inputHandler->Vertical() + 1) * 0.5f);
    // The pitch is one-sided: with a slope of 10, Vertical -1, 0 and 1 give 0, -5 and -10 degrees.
    const float pitch = -(maxVerticalSlope * t);
    kv::Placement& model = shipModel->Place();
    model.SetLocalRotation(kv::Quat::Lerp(model.LocalRotation(), kv::Quat::Euler(pitch, 0, 0), kv::Time::DeltaTime()));
}

void PlayerMovement::CalculateMovement() {
    // A missing probe counts as a clear way.
    if (_collision && _collision->Collision()) {
        // Blocked: the ramp starts again from nothing once the way is clear; MoveAmount keeps its value.
        inputHandler->SetCurveEvaluator(0);
        return;
    }
    const kv::Curve& curve = inputHandler->Speeding() ? speedingCurve : breakingCurve;
    // At speed 10, a 0.02 s step and a curve factor of 0.5, the ship moves 0.1 units.
    moveAmount = speed * kv::Time::DeltaTime() * curve.Evaluate(inputHandler->CurveEvaluator());
    const kv::Vec3 p = _placement->Position();
    // The cap equals the probe's one-unit reach, so a single step does not carry the ship past the
    // distance that was probed.
    _placement->SetPosition(p + _placement->Forward() * kv::Mathf::Min(moveAmount, 1.0f));
}

}  // namespace GameCore::Movement
