#pragma once
// RandomSkillPicker: chooses the pickup's skill at random when the pickup is created, before anything
// reads it.

#include <vector>

#include "engine/core/component.h"
#include "game/skills/skill_data.h"

class SkillCollectible;

class RandomSkillPicker : public kv::Component {
    KV_COMPONENT(RandomSkillPicker)
public:
    static void Describe(kv::Schema<RandomSkillPicker>& s);
    /// Run when the file is read: refuses the values that would leave it unusable.
    void Validate() const;

    /// Throws std::logic_error when the list is empty or no SkillCollectible is on the object.
    void OnCreate() override;

private:
    std::vector<kv::Ref<SkillData>> skills;
    kv::Ref<SkillCollectible> _skillCollectible;
};
