#include "game/skills/skill_data.h"

void SkillData::Describe(kv::Schema<SkillData>& s) {
    s.Field("sprite", &SkillData::sprite);
    s.Field("templateToDrop", &SkillData::templateToDrop);
    s.Field("skill", &SkillData::skill);
}
