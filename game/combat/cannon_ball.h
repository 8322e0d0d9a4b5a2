#pragma once
// CannonBall: a pooled ball that flies a lifted curve to its landing point in physics steps, damages every
// damageable within half a unit of it, raises its shot and landing events, and goes back to its pool.

#include "engine/core/component.h"
#include "engine/math/curve.h"
#include "engine/math/layer_bits.h"
#include "engine/math/vec3.h"

namespace DataAssetEvents {
class GameEventVec3;
}
class GameEventShotArg;

namespace GameCore::Pools {
class CannonBallPool;
}

namespace GameCore::Combat {

class CannonBall : public kv::Component {
    KV_COMPONENT(CannonBall)
public:
    static void Describe(kv::Schema<CannonBall>& s);

    /// Damage dealt to each damageable on arrival.
    float Damage() const { return damage; }
    void SetDamage(float value) { damage = value; }
    /// Layers damaged on arrival; the cannon sets it at every launch.
    kv::LayerBits DamagableLayer() const { return damagableLayer; }
    void SetDamagableLayer(kv::LayerBits layers) { damagableLayer = layers; }

    /// Starts a flight from the ball's current position. The seconds of flight are not reset here, so a
    /// ball handed out again while still flying jumps along its new path.
    void Init(kv::Vec3 landingPoint);
    bool InFlight() const { return initialized; }

    /// Refuses a motion curve without keys at load: the ball would never arrive.
    void Validate() const;
    void OnCreate() override;
    void OnPhysicsStep() override;

private:
    void ArrivalDamage();

    // What every physics step of a flight reads and writes, first and together: thousands of balls fly
    // at a time in a large battle, and each one's step is a fetch from memory.
    kv::Curve motionCurve;
    bool initialized = false;
    float timeCounter = 0;
    float lerpDuration = 0;
    float distance = 0;
    float speed = 1;
    float highestPoint = 0;
    kv::Vec3 startPos{};
    kv::Vec3 target{};
    float damage = 1;
    kv::LayerBits damagableLayer;
    float heightMultiplier = 0;
    kv::Ref<DataAssetEvents::GameEventVec3> onShotEvent;
    kv::Ref<GameEventShotArg> onShot;
    kv::Ref<GameCore::Pools::CannonBallPool> pool;
};

}  // namespace GameCore::Combat
