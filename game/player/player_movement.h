#pragma once
// Sails the player's ship along its own forward direction: the joystick sets the heading it turns
// toward, the throttle ramp sets the speed through two curves, and against a shore seen by the forward
// probe it slides along the surface, its bow kept out. The
// visible model leans into the steering and raises its bow.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/math/curve.h"
#include "game/player/player_collision.h"
#include "game/player/player_input_handler.h"

namespace GameCore::Movement {

class PlayerMovement : public kv::Component {
    KV_COMPONENT(PlayerMovement)
public:
    static void Describe(kv::Schema<PlayerMovement>& s);

    /// Speed factor by ramp value while the throttle climbs, and while it falls.
    kv::Curve speedingCurve;
    kv::Curve breakingCurve;
    /// Largest change of heading, degrees per second.
    float maxTurningAngle = 0;
    /// Largest sideways lean and bow-up pitch of the model, degrees.
    float maxHorizontalSlope = 0;
    float maxVerticalSlope = 0;
    /// The visible model that leans: a child of the ship.
    kv::Ref<kv::SceneObject> shipModel;

    /// Base speed, world units per second (upgrades raise it).
    float Speed() const { return speed; }
    void SetSpeed(float value) { speed = value; }
    /// The distance asked for in the latest unblocked physics step, before the one-unit cap.
    float MoveAmount() const { return moveAmount; }

    void OnCreate() override;
    void OnPhysicsStep() override;

private:
    void CalculateRotation();
    void HorizontalModelRotation();
    void VerticalModelRotation();
    void CalculateMovement();
    /// The heading less its part into a surface of this normal (unchanged when it points away).
    static kv::Vec3 AlongSurface(kv::Vec3 heading, kv::Vec3 normal);
    void KeepBowOutside();

    /// Below this share of the heading along a shore (sin of about 11.5 degrees) the ship stands.
    static constexpr float kStandingShare = 0.2f;

    float speed = 0;
    float moveAmount = 0;
    kv::Placement* _placement = nullptr;
    kv::Ref<PlayerInputHandler> inputHandler;
    kv::Ref<PlayerCollision> _collision;
};

}  // namespace GameCore::Movement
