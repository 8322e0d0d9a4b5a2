#include "game/combat/cannon.h"

#include <stdexcept>

#include "engine/core/runtime.h"
#include "engine/render/render_system.h"
#include "engine/tween/tween_service.h"
#include "game/combat/cannon_ball.h"
#include "game/combat/cannon_ball_pool.h"
#include "game/combat/combat_controller.h"

namespace GameCore::Combat {

using GameCore::Pools::CannonBallPool;

void Cannon::Describe(kv::Schema<Cannon>& s) {
    s.Field("damagableLayer", &Cannon::damagableLayer);
    s.Field("shootPosition", &Cannon::shootPosition);
}

void Cannon::OnCreate() {
    cannonBallPool = kv::FindFirst<CannonBallPool>();
    if (!shootPosition) shootPosition = &Owner();
    NoteReady();
}

// The update does something only once the interval has opened and a target was given: until then the
// cannon sits out the frame's updates (a thousand-ship battle has two thousand cannons mostly waiting).
void Cannon::NoteReady() { SetPassIdle(!(canShoot && targetFound)); }

void Cannon::OnStart() { shootRoutine = StartRoutine(ShootInterval()); }

kv::Routine Cannon::ShootInterval() {
    for (;;) {
        // The rate as the wait begins; a change is seen from the next interval on.
        co_await kv::WaitSeconds{1.0 / static_cast<double>(currentFireRate)};
        canShoot = true;
        NoteReady();
    }
}

void Cannon::StartShooting(kv::Vec3 target, float fireRate, float damage_, CombatController* from) {
    if (orderFrom != from) {
        if (orderFrom) orderFrom->OrderSpent();
        orderFrom = from;
    }
    currentFireRate = fireRate;
    currentTarget = target;
    damage = damage_;
    // A new order to a cannon that already has a target leaves its readiness as it stands.
    if (targetFound) return;
    targetFound = true;
    NoteReady();
}

void Cannon::StopShootingCompletely() {
    if (shootRoutine) StopRoutine(shootRoutine);
}

void Cannon::OnUpdate() {
    if (!canShoot || !targetFound) return;
    canShoot = false;
    targetFound = false;
    if (CombatController* from = orderFrom) {
        orderFrom = nullptr;
        from->OrderSpent();
    }
    NoteReady();
    // The turn already holds the cannon's object through its placement; the link to the cannon itself also
    // ends it when the component goes alone, so the callback never reaches a dead cannon. Only `this` is
    // captured, so the callback fits inside std::function and a shot costs no allocation. Play reads only
    // where the turn ends (the muzzle at the launch; a turn's end does not depend on where it started),
    // so the turn in between is only seen: left out while nothing draws the frames, blended cheaply else.
    kv::Tweens::LookAt(Place(), currentTarget, 0.5f)
        .SetLink(*this)
        .SetEndsOnly(!kv::RenderSystem::CurrentDraws())
        .SetSeenBetween()
        .OnComplete([this] { Launch(); });
}

void Cannon::Launch() {
    CannonBallPool* pool = cannonBallPool.Get();
    if (!pool) throw std::logic_error(DebugName() + " found no CannonBallPool in the loaded scenes");
    const kv::SceneObject* muzzle = shootPosition ? shootPosition.Get() : &Owner();
    CannonBall& ball = pool->Get(muzzle->Place().Position());
    ball.SetDamagableLayer(damagableLayer);
    ball.SetDamage(damage);
    // Balls land shifted along world x by the cannon's sideways place on its ship, whatever the heading.
    ball.Init(currentTarget + kv::Vec3(Place().LocalPosition().x, 0, 0));
}

}  // namespace GameCore::Combat
