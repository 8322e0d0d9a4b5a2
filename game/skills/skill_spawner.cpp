/*
 * Runs the spawn cycle through the pickup's own event. OnCreate spawns the first copy, its
 * onCollected starts a routine, and the routine waits, spawns the next copy and subscribes to it.
 * The `skill` reference links these steps by pointing at the latest copy.
 */
#include "game/skills/skill_spawner.h"

#include <stdexcept>

#include "engine/core/field_error.h"
#include "engine/core/runtime.h"
#include "game/skills/skill_collectible.h"

void SkillSpawner::Describe(kv::Schema<SkillSpawner>& s) {
    s.Field("timeToWait", &SkillSpawner::timeToWait);
    s.Field("skillCollectible", &SkillSpawner::skillCollectible);
}

SkillCollectible* SkillSpawner::Current() const { return skill.Get(); }

void SkillSpawner::SpawnCopy() {
    if (!skillCollectible) throw std::logic_error(DebugName() + ": no pickup template (skillCollectible)");
    skill = &kv::Spawn(*skillCollectible, &Place(), true);
}

void SkillSpawner::OnCreate() { SpawnCopy(); }

void SkillSpawner::OnEnable() {
    if (skill) skill->onCollected.Subscribe(this, &SkillSpawner::OnSkillCollected);
}

void SkillSpawner::OnDisable() {
    if (skill) skill->onCollected.Unsubscribe(this, &SkillSpawner::OnSkillCollected);
}

void SkillSpawner::OnSkillCollected() {
    // Dropped now because `skill` is later pointed at a new copy, and the old subscription could
    // no longer be reached through it.
    if (skill) skill->onCollected.Unsubscribe(this, &SkillSpawner::OnSkillCollected);
    StartRoutine(SpawnNewSkill());
}

kv::Routine SkillSpawner::SpawnNewSkill() {
    co_await kv::WaitSeconds{timeToWait};
    SpawnCopy();
    // OnEnable could only subscribe to the copy of its own time; without this line the cycle would
    // stop after one replacement.
    skill->onCollected.Subscribe(this, &SkillSpawner::OnSkillCollected);
}

void SkillSpawner::Validate() const {
    if (!skillCollectible) throw kv::FieldError("skillCollectible", "is missing: the spawner has no pickup template");
    kv::RequireNotNegative("timeToWait", timeToWait);
}
