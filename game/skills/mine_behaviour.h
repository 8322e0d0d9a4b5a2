#pragma once
// MineBehaviour: drops a mine on the water where the ship is; the first enemy that touches it blows it up.

#include "engine/core/object.h"
#include "game/skills/skill_behaviour.h"
#include "game/skills/skill_user.h"

class Mine;

class MineBehaviour : public SkillBehaviour {
    KV_DATA_ASSET(MineBehaviour)
public:
    static constexpr const char* MenuPath = "Korvessa/Combat/Skills/Mine";
    static void Describe(kv::Schema<MineBehaviour>& s);
    /// Run when the file is read: refuses the values that would leave the skill unusable.
    void Validate() const;

    SkillUser* User() const override { return user.Get(); }
    void SetUser(SkillUser* value) override { user = value; }
    /// Throws std::logic_error when no mine template is set.
    void UseSkill() override;

private:
    kv::Ref<Mine> mine;
    float placingY = 0;
    kv::Ref<SkillUser> user;
};
