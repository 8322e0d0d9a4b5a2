/*
 * Adds a reward to the base sinking: Kill starts both, and the drop then runs as a routine beside
 * the sinking tweens. The box is an object of its own, with its own tweens, so it outlasts the
 * ship.
 */
#include "game/combat/rewards/enemy_kill_behaviour.h"

#include "engine/core/runtime.h"
#include "engine/tween/tween_service.h"
#include "game/combat/rewards/box_collectible.h"
#include "game/libraries/utilities/vector_extensions.h"

using QuenlowGames::Extensions::VectorExtensions;

void EnemyKillBehaviour::Describe(kv::Schema<EnemyKillBehaviour>& s) {
    // Describes the base fields too; without this call the sinking's settings would be absent from
    // this type's description.
    KillBehaviour::Describe(s);
    s.Field("boxToDrop", &EnemyKillBehaviour::boxToDrop);
    s.Field("droppedXpValue", &EnemyKillBehaviour::droppedXpValue);
}

void EnemyKillBehaviour::Kill() {
    KillBehaviour::Kill();
    StartRoutine(DropBox());
}

kv::Routine EnemyKillBehaviour::DropBox() {
    // The ship must still exist after this wait, since its position places the box. With the
    // default killDuration of 5 the sinking takes 5.5 seconds in all.
    co_await kv::WaitSeconds{0.5};
    if (!boxToDrop) co_return;
    BoxCollectible& box =
        kv::Spawn(*boxToDrop, VectorExtensions::AddY(Place().Position(), -0.1f), kv::Quat::Identity());
    box.SetExpValue(droppedXpValue);
    kv::Placement& p = box.Place();
    // Heights from here on are absolute, measured from y = 0 and not from where the ship sank: up
    // to 2, down to -1, up to 0.25, then to rest at -0.5.
    const kv::Vec3 v = VectorExtensions::SetY(p.Position(), 0);
    kv::Sequence rise = kv::Tweens::Sequence();
    rise.Join(kv::Tweens::Move(p, v + kv::Vec3{0, 2, 0}, 1.5f).SetEase(kv::Ease::OutQuad));
    rise.Join(kv::Tweens::Scale(p, 1.15f, 0.5f).SetEase(kv::Ease::OutQuad));
    rise.Append(kv::Tweens::Scale(p, 1.0f, 1.0f).SetEase(kv::Ease::InExpo));
    rise.Append(kv::Tweens::Move(p, v + kv::Vec3{0, -1, 0}, 1.0f));
    rise.SetEase(kv::Ease::OutExpo);
    rise.Append(kv::Tweens::Move(p, v + kv::Vec3{0, 0.25f, 0}, 0.5f));
    rise.SetEase(kv::Ease::OutExpo);
    rise.Append(kv::Tweens::Move(p, VectorExtensions::SetY(v, -0.5f), 0.15f));
    // The box can be collected and destroyed in mid-hop, so its tweens are tied to its life.
    rise.SetLink(box.Owner());
}
