// Kill rewards and pickups: sinking ships, dropped experience boxes and the player's magnet.

#include <span>

#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween_service.h"
#include "game/combat/box_collectible.h"
#include "game/combat/enemy_kill_behaviour.h"
#include "game/combat/kill_behaviour.h"
#include "game/combat/player_collector.h"
#include "game/libraries/utilities/vector_extensions.h"
#include "game/progression/player_experience_user.h"

using QuenlowGames::Extensions::VectorExtensions;

// --- KillBehaviour ------------------------------------------------------------------------------------

void KillBehaviour::OnEnable() {
    if (_health) _health->onDeath.Subscribe(this, &KillBehaviour::Kill);
}

void KillBehaviour::OnDisable() {
    if (_health) _health->onDeath.Unsubscribe(this, &KillBehaviour::Kill);
}

void KillBehaviour::Kill() {
    for (auto& part : objectsToDeactive) {
        // An entry may be unset or its object already gone, so each one is tested.
        if (part) part->SetActive(false);
    }
    if (particle) particle->Play();
    kv::Placement& ship = Place();
    // Read before any tween moves the ship, so that the last step can bring it back to this
    // height.
    const kv::Vec3 position = ship.Position();
    kv::Sequence sinking = kv::Tweens::Sequence();
    sinking.Join(kv::Tweens::Rotate(ship, ship.EulerAngles() + killRotation, killDuration).SetEase(kv::Ease::OutQuint));
    // Halfway through, the OutQuint tilt is about 97% done and this InQuint drop only about 3%, so
    // the ship leans first and plunges late.
    sinking.Join(kv::Tweens::Move(ship, position + kv::Vec3{0, -killDepth, 0}, killDuration).SetEase(kv::Ease::InQuint));
    sinking.Append(kv::Tweens::Move(ship, position, 0.5f));
    sinking.Join(kv::Tweens::Scale(ship, 0.0f, 0.5f));
    sinking.SetLink(Owner());
    sinking.OnComplete([this] { kv::Destroy(Owner()); });
}

// --- EnemyKillBehaviour -------------------------------------------------------------------------------

void EnemyKillBehaviour::Describe(kv::Schema<EnemyKillBehaviour>& s) {
    KillBehaviour::Describe(s);
    s.Field("boxToDrop", &EnemyKillBehaviour::boxToDrop);
    s.Field("droppedXpValue", &EnemyKillBehaviour::droppedXpValue);
}

void EnemyKillBehaviour::Kill() {
    KillBehaviour::Kill();
    // The routine belongs to the object that the base sequence destroys after killDuration + 0.5
    // seconds, 5.5 by default; the drop comes 0.5 seconds in, while the ship still exists.
    StartRoutine(DropBox());
}

kv::Routine EnemyKillBehaviour::DropBox() {
    co_await kv::WaitSeconds{0.5};
    if (!boxToDrop) co_return;
    BoxCollectible& box =
        kv::Spawn(*boxToDrop, VectorExtensions::AddY(Place().Position(), -0.1f), kv::Quat::Identity());
    box.SetExpValue(droppedXpValue);
    kv::Placement& p = box.Place();
    // The heights below count from world y 0 and not from the sinking ship; x and z stay where the
    // box spawned.
    const kv::Vec3 v = VectorExtensions::SetY(p.Position(), 0);
    kv::Sequence rise = kv::Tweens::Sequence();
    // The steps take 1.5 + 1 + 1 + 0.5 + 0.15 = 4.15 seconds: up to y 2, back to normal size, down
    // to -1, up to 0.25, then to rest at -0.5.
    rise.Join(kv::Tweens::Move(p, v + kv::Vec3{0, 2, 0}, 1.5f).SetEase(kv::Ease::OutQuad));
    rise.Join(kv::Tweens::Scale(p, 1.15f, 0.5f).SetEase(kv::Ease::OutQuad));
    rise.Append(kv::Tweens::Scale(p, 1.0f, 1.0f).SetEase(kv::Ease::InExpo));
    rise.Append(kv::Tweens::Move(p, v + kv::Vec3{0, -1, 0}, 1.0f));
    rise.SetEase(kv::Ease::OutExpo);
    rise.Append(kv::Tweens::Move(p, v + kv::Vec3{0, 0.25f, 0}, 0.5f));
    rise.SetEase(kv::Ease::OutExpo);
    rise.Append(kv::Tweens::Move(p, VectorExtensions::SetY(v, -0.5f), 0.15f));
    // Linked to the box and not to the ship, which is destroyed before the box settles when
    // killDuration is under 4.15 seconds.
    rise.SetLink(box.Owner());
}

// --- BoxCollectible -----------------------------------------------------------------------------------

void BoxCollectible::OnCollected(kv::Placement& collector) {
    auto* user = collector.Owner().GetComponent<PlayerExperienceUser>();
    // A collector without PlayerExperienceUser on the same object gains nothing, and the box is
    // not destroyed.
    if (!user) return;
    user->Gain(expValue);
    kv::Destroy(Owner());
}

// --- PlayerCollector ----------------------------------------------------------------------------------

void PlayerCollector::OnPhysicsStep() {
    int n = kv::Physics::OverlapSphere(Place().Position(), collectRange, std::span<kv::Collider*>(results));
    for (int i = 0; i < n; ++i) {
        kv::SceneObject& o = results[static_cast<size_t>(i)]->Owner();
        if (auto* collectible = o.GetComponent<ICollectible>()) {
            Collect(*collectible);
        } else if (auto* interactable = o.GetComponent<IInteractable>()) {
            // Nothing here remembers an interactable, so Interact is called again on every physics
            // step that finds it in range.
            interactable->Interact();
        }
    }
}

void PlayerCollector::Collect(ICollectible& collectible) {
    if (collectible.IsCollected()) return;
    // Set before the pull starts, because the following steps can find the same pickup again and
    // would each start another pull.
    collectible.SetIsCollected(true);
    kv::Placement& pickup = collectible.Placement();
    const float seconds = 1.0f / collectSpeed;
    kv::Sequence pull = kv::Tweens::Sequence();
    // The target is the ship's position at this moment; the pull does not follow a ship that moves
    // on.
    pull.Join(kv::Tweens::Move(pickup, Place().Position(), seconds));
    pull.Join(kv::Tweens::Scale(pickup, onCollectedScale, seconds));
    pull.SetLink(pickup.Owner());
    // The completion callback uses this collector, so the sequence is tied to its object as well
    // as to the pickup's.
    pull.SetLink(Owner());
    pull.SetEase(kv::Ease::InSine);
    kv::Ref<ICollectible> target(&collectible);
    pull.OnComplete([this, target] {
        // The pickup may have gone in the meantime (its scene object destroyed by something else).
        if (target) target->OnCollected(Place());
    });
}
