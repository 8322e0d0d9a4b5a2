/*
 * Names a skill's three fields for the schema and refuses a file whose skill or sprite is
 * unusable.
 */
#include "game/skills/skill_data.h"

#include "engine/core/field_error.h"
#include "engine/core/file_reader.h"

void SkillData::Describe(kv::Schema<SkillData>& s) {
    s.Field("sprite", &SkillData::sprite);
    s.Field("templateToDrop", &SkillData::templateToDrop);
    s.Field("skill", &SkillData::skill);
}

// Checks only what the pickup and button need; templateToDrop may stay empty.
void SkillData::Validate() const {
    if (!skill) throw kv::FieldError("skill", "is missing: the pickup would grant nothing");
    if (sprite.empty()) throw kv::FieldError("sprite", "is missing: the button would show no icon");
    if (auto problem = kv::PathControlProblem(sprite)) throw kv::FieldError("sprite", *problem);
}
