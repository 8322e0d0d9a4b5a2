#pragma once
// Idle bobbing: rocks a model in pitch and roll and lifts its own object gently up and down over time.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace GameCore::Movement {

class Wobbler : public kv::Component {
    KV_COMPONENT(Wobbler)
public:
    static void Describe(kv::Schema<Wobbler>& s);

    /// The model that rocks. Not the model that PlayerMovement leans: the two would fight over it.
    kv::Ref<kv::SceneObject> model;
    /// Radians of rocking phase per second, and the rate at which the model blends toward the rocking.
    float idleFrequency = 1;
    float verticalRotationAmplitude = 20;
    float horizontalRotationAmplitude = 5;
    /// Largest bob step, units per second.
    float verticalMovementSpeed = 1;
    /// Bob offset amplitude per physics step, units.
    float verticalMovementAmount = 0.00125f;
    /// Radians of bobbing phase per second.
    float verticalMovementFrequency = 2;

    /// The signs of the roll and the pitch, drawn at start.
    float HorizontalRandom() const { return horizontalRandom; }
    float VerticalRandom() const { return verticalRandom; }
    /// +1 for a draw above 0.5, else -1 (0.5 itself gives -1).
    static float SignFromDraw(float draw) { return draw > 0.5f ? 1.0f : -1.0f; }

    void OnStart() override;
    void OnPhysicsStep() override;

private:
    void IdleMovement();

    float horizontalRandom = 1;
    float verticalRandom = 1;
};

}  // namespace GameCore::Movement
