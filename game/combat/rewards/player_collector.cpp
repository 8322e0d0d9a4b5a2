/*
 * Searches a sphere around the ship each physics step and hands every collectible found to
 * Collect, which marks it, pulls it in with tweens and calls OnCollected at the end. The mark on
 * the pickup is the only record of a pull under way.
 */
#include "game/combat/rewards/player_collector.h"

#include <span>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween_service.h"

void PlayerCollector::OnPhysicsStep() {
    // Only the first n entries are fresh; one step handles at most 10 colliders, the size of
    // results.
    int n = kv::Physics::OverlapSphere(Place().Position(), collectRange, std::span<kv::Collider*>(results));
    for (int i = 0; i < n; ++i) {
        kv::SceneObject& o = results[static_cast<size_t>(i)]->Owner();
        if (auto* collectible = o.GetComponent<ICollectible>()) {
            Collect(*collectible);
        } else if (auto* interactable = o.GetComponent<IInteractable>()) {
            // Interactables carry no mark, so this repeats on each step that finds them in range.
            interactable->Interact();
        }
    }
}

void PlayerCollector::Collect(ICollectible& collectible) {
    if (collectible.IsCollected()) return;
    // Marked before the pull starts, or the next physics step would begin a second one.
    collectible.SetIsCollected(true);
    kv::Placement& pickup = collectible.Placement();
    // A higher speed means a shorter pull, whatever the distance: the default 20 gives 0.05
    // seconds.
    const float seconds = 1.0f / collectSpeed;
    kv::Sequence pull = kv::Tweens::Sequence();
    pull.Join(kv::Tweens::Move(pickup, Place().Position(), seconds));
    pull.Join(kv::Tweens::Scale(pickup, onCollectedScale, seconds));
    pull.SetLink(pickup.Owner());
    pull.SetLink(Owner());
    pull.SetEase(kv::Ease::InSine);
    kv::Ref<ICollectible> target(&collectible);
    pull.OnComplete([this, target] {
        // The pickup may have gone in the meantime (its scene object destroyed by something else).
        if (target) target->OnCollected(Place());
    });
}
