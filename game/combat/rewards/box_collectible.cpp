/*
 * Pays the box's experience to the user on the collector's own object, and only then destroys the
 * box.
 */
#include "game/combat/rewards/box_collectible.h"

#include "engine/core/runtime.h"
#include "game/progression/player_experience_user.h"

void BoxCollectible::OnCollected(kv::Placement& collector) {
    auto* user = collector.Owner().GetComponent<PlayerExperienceUser>();
    if (!user) return;
    user->Gain(expValue);
    kv::Destroy(Owner());
}
