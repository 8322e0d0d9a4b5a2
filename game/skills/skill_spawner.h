#pragma once
// SkillSpawner: keeps one pickup at its place and puts a new one there timeToWait seconds of game time
// after the last was collected.

#include "engine/core/component.h"
#include "engine/routines/routine.h"

class SkillCollectible;

class SkillSpawner : public kv::Component {
    KV_COMPONENT(SkillSpawner)
public:
    static void Describe(kv::Schema<SkillSpawner>& s);
    /// Run when the file is read: refuses the values that would leave it unusable.
    void Validate() const;

    /// The pickup in place now; empty while waiting for the replacement.
    SkillCollectible* Current() const;

    /// Throws std::logic_error when no pickup template is set.
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnSkillCollected();
    kv::Routine SpawnNewSkill();
    void SpawnCopy();

    float timeToWait = 15;
    kv::Ref<SkillCollectible> skillCollectible;
    kv::Ref<SkillCollectible> skill;
};
