/*
 * Turns a collection into a granted skill; onCollected is raised before Destroy, so listeners run
 * ahead of the pickup's removal.
 */
#include "game/skills/skill_collectible.h"

#include "engine/core/runtime.h"
#include "game/skills/skill_user.h"

void SkillCollectible::OnCollected(kv::Placement& collector) {
    auto* user = collector.Owner().GetComponent<SkillUser>();
    if (!user) return;
    if (!data) throw std::logic_error(DebugName() + ": the pickup has no skill data");
    user->PickSkill(*data);
    onCollected.Raise();
    kv::Destroy(Owner());
}
