#pragma once
// Cannon: fires at the point and rate that its ship's combat controller hands it. A routine opens it once
// per fire interval; an open cannon with a target turns toward the target over half a second and then
// launches a ball from the scene's cannon ball pool.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/math/layer_bits.h"
#include "engine/math/vec3.h"
#include "engine/routines/routine.h"

namespace GameCore::Pools {
class CannonBallPool;
}

namespace GameCore::Combat {

class CombatController;

class Cannon : public kv::Component {
    KV_COMPONENT(Cannon)
public:
    static void Describe(kv::Schema<Cannon>& s);

    /// Layers that this cannon's balls damage.
    kv::LayerBits DamagableLayer() const { return damagableLayer; }
    void SetDamagableLayer(kv::LayerBits layers) { damagableLayer = layers; }

    /// Primes the next shot: its point, the rate of the coming intervals and its damage. The ship's
    /// controller calls it whenever its order changes (an order every cannon still holds is not given
    /// again); a shot already turning takes the newest values when it launches.
    void StartShooting(kv::Vec3 target, float fireRate, float shotDamage) {
        StartShooting(target, fireRate, shotDamage, nullptr);
    }
    /// The same as an order of `from`, which the cannon tells (OrderSpent) once a shot uses the order or
    /// another order replaces it.
    void StartShooting(kv::Vec3 target, float fireRate, float shotDamage, CombatController* from);
    /// Drops `from` as the giver of its order (a controller going away).
    void ForgetOrdersFrom(const CombatController& from) {
        if (orderFrom == &from) orderFrom = nullptr;
    }
    /// Stops the fire-interval routine: the cannon never opens again.
    void StopShootingCompletely();

    bool CanShoot() const { return canShoot; }
    bool TargetFound() const { return targetFound; }
    float CurrentFireRate() const { return currentFireRate; }
    kv::Vec3 CurrentTarget() const { return currentTarget; }
    /// The damage that the next ball will carry.
    float Damage() const { return damage; }

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    kv::Routine ShootInterval();
    void NoteReady();
    /// The look tween's completion: takes a ball and sends it off with the values of this moment.
    void Launch();

    // What each frame's StartShooting writes, first and together.
    bool canShoot = false;
    bool targetFound = false;
    float currentFireRate = 1;
    kv::Vec3 currentTarget{};
    float damage = 0;
    CombatController* orderFrom = nullptr;
    kv::LayerBits damagableLayer;
    kv::Ref<kv::SceneObject> shootPosition;
    kv::Ref<GameCore::Pools::CannonBallPool> cannonBallPool;
    kv::RoutineHandle shootRoutine;
};

}  // namespace GameCore::Combat
