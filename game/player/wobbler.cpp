/*
 * Rocks the model and bobs the object on every physics step, both as functions of the physics
 * clock. The rocking eases toward a target angle, whereas the bobbing adds a small offset to the
 * current position, so whatever else moves the object is kept.
 */
#include "game/player/wobbler.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/math/quat.h"
#include "engine/math/random.h"

namespace GameCore::Movement {

void Wobbler::Describe(kv::Schema<Wobbler>& s) {
    s.Field("model", &Wobbler::model);
    s.Field("idleFrequency", &Wobbler::idleFrequency);
    s.Field("verticalRotationAmplitude", &Wobbler::verticalRotationAmplitude);
    s.Field("horizontalRotationAmplitude", &Wobbler::horizontalRotationAmplitude);
    s.Field("verticalMovementSpeed", &Wobbler::verticalMovementSpeed);
    s.Field("verticalMovementAmount", &Wobbler::verticalMovementAmount);
    s.Field("verticalMovementFrequency", &Wobbler::verticalMovementFrequency);
}

void Wobbler::OnStart() {
    horizontalRandom = SignFromDraw(kv::Random::Value());
    verticalRandom = SignFromDraw(kv::Random::Value());
}

void Wobbler::OnPhysicsStep() { IdleMovement(); }

void Wobbler::IdleMovement() {
    // The physics clock, so that two steps in one frame rock at two different phases.
    const double T = kv::Time::State().fixedTime;
    const float dt = kv::Time::DeltaTime();
    if (model) {
        // Cosine here and sine for the roll put the two a quarter cycle apart, so the model
        // circles rather than tilting along one line.
        const float pitch = -(verticalRandom * verticalRotationAmplitude * static_cast<float>(std::cos(T * idleFrequency)));
        const float roll = -(horizontalRandom * horizontalRotationAmplitude * static_cast<float>(std::sin(T * idleFrequency)));
        kv::Placement& m = model->Place();
        m.SetLocalRotation(kv::Quat::Lerp(m.LocalRotation(), kv::Quat::Euler(pitch, 0, roll), dt * idleFrequency));
    }

    // Offsets add up over the steps: at the defaults and 50 steps a second, half a cycle lifts the
    // object about 0.06 units, not 0.00125.
    const float offset = static_cast<float>(std::sin(T * verticalMovementFrequency)) * verticalMovementAmount;
    const float step = verticalMovementSpeed * dt;
    kv::Placement& self = Place();
    const kv::Vec3 p = self.Position();
    const kv::Vec3 target = p + self.Up() * offset;
    const float distance = std::fabs(offset);
    // The zero test also guards the division below when the offset vanishes.
    if (distance == 0 || (step >= 0 && distance <= step)) {
        self.SetPosition(target);
    } else {
        // A negative step moves away, as moving "toward" by a negative length does.
        self.SetPosition(p + (target - p) * (step / distance));
    }
}

}  // namespace GameCore::Movement
