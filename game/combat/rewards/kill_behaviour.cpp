/*
 * Plays a ship's sinking when its health raises onDeath, and destroys the ship once the tweens
 * complete. The subscription lasts only while the component is enabled, so a death during a
 * disabled spell goes unnoticed.
 */
#include "game/combat/rewards/kill_behaviour.h"

#include "engine/core/runtime.h"
#include "engine/tween/tween_service.h"

void KillBehaviour::OnEnable() {
    // Kill is virtual, so a derived class's override answers the event through this same pointer.
    if (_health) _health->onDeath.Subscribe(this, &KillBehaviour::Kill);
}

void KillBehaviour::OnDisable() {
    if (_health) _health->onDeath.Unsubscribe(this, &KillBehaviour::Kill);
}

void KillBehaviour::Kill() {
    for (auto& part : objectsToDeactive) {
        if (part) part->SetActive(false);
    }
    if (particle) particle->Play();
    kv::Placement& ship = Place();
    // Read before any tween moves the ship, because the last stage returns it here while shrinking
    // it.
    const kv::Vec3 position = ship.Position();
    kv::Sequence sinking = kv::Tweens::Sequence();
    sinking.Join(kv::Tweens::Rotate(ship, ship.EulerAngles() + killRotation, killDuration).SetEase(kv::Ease::OutQuint));
    sinking.Join(kv::Tweens::Move(ship, position + kv::Vec3{0, -killDepth, 0}, killDuration).SetEase(kv::Ease::InQuint));
    sinking.Append(kv::Tweens::Move(ship, position, 0.5f));
    sinking.Join(kv::Tweens::Scale(ship, 0.0f, 0.5f));
    sinking.SetLink(Owner());
    sinking.OnComplete([this] { kv::Destroy(Owner()); });
}
