/*
 * Gives the SkillCollectible on the same object one entry drawn from a configured list.
 */
#include "game/skills/random_skill_picker.h"

#include <stdexcept>

#include "engine/core/field_error.h"
#include "engine/core/scene_object.h"
#include "engine/math/random.h"
#include "game/skills/skill_collectible.h"

void RandomSkillPicker::Describe(kv::Schema<RandomSkillPicker>& s) { s.Field("skills", &RandomSkillPicker::skills); }

void RandomSkillPicker::OnCreate() {
    _skillCollectible = Owner().GetComponent<SkillCollectible>();
    if (!_skillCollectible) throw std::logic_error(DebugName() + ": no SkillCollectible on the same object");
    if (skills.empty()) throw std::logic_error(DebugName() + ": the skill list is empty");
    // The result indexes the list directly, so the upper bound has to be excluded: with 3 skills
    // the valid picks are 0, 1 and 2.
    const int r = kv::Random::Range(0, static_cast<int>(skills.size()));
    _skillCollectible->SetData(skills[static_cast<size_t>(r)].Get());
}

void RandomSkillPicker::Validate() const {
    if (skills.empty()) throw kv::FieldError("skills", "is empty: the pickup would have no skill");
    // An empty slot is refused here because OnCreate hands whatever entry it draws to SetData
    // without testing it.
    for (size_t i = 0; i < skills.size(); ++i) {
        if (!skills[i]) throw kv::FieldError("skills[" + std::to_string(i) + "]", "is missing");
    }
}
