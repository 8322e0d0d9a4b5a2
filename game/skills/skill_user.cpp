/*
 * Prepares the listed skills when the ship is created, then turns each pick into a restarted skill
 * and an event for whoever listens.
 */
#include "game/skills/skill_user.h"

#include <stdexcept>

#include "engine/core/field_error.h"
#include "game/libraries/utilities/effect_sound.h"
#include "game/skills/skill_data.h"

void SkillUser::Describe(kv::Schema<SkillUser>& s) {
    s.Field("skills", &SkillUser::skills);
    s.Field("skillPickedParticle", &SkillUser::skillPickedParticle);
}

void SkillUser::OnCreate() {
    // The dash's Init reads its user, so each entry gets its user before its Init.
    for (auto& skill : skills) {
        // An empty entry is skipped here, although Validate refuses it on reading.
        if (!skill) continue;
        skill->SetUser(this);
        skill->Init();
    }
}

void SkillUser::PickSkill(SkillData& skillData) {
    SkillBehaviour* skill = skillData.Skill();
    if (!skill) throw std::logic_error("skill data " + skillData.Path() + " grants no skill");
    if (skillPickedParticle) {
        skillPickedParticle->Play();
        GameCore::PlayEffectSound(*skillPickedParticle);
    }
    // The count restarts before the event goes out, so listeners already see the fresh number of
    // uses.
    skill->OnSkillPicked();
    OnSkillPicked.Raise(skillData);
}

void SkillUser::Validate() const {
    for (size_t i = 0; i < skills.size(); ++i) {
        if (!skills[i]) throw kv::FieldError("skills[" + std::to_string(i) + "]", "is missing");
    }
}
