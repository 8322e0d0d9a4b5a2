#pragma once
// SkillData: one collectable skill: its icon and the skill asset it grants.

#include <string>

#include "engine/core/data_asset.h"
#include "engine/core/scene_object.h"
#include "game/skills/skill_behaviour.h"

class SkillData : public kv::DataAsset {
    KV_DATA_ASSET(SkillData)
public:
    static constexpr const char* MenuPath = "Korvessa/Combat/Skill Data";
    static void Describe(kv::Schema<SkillData>& s);
    /// Run when the file is read: refuses the values that would leave it unusable.
    void Validate() const;

    /// A sprite path under assets/ (the button, the pickup and the pick indicator show it).
    const std::string& Sprite() const { return sprite; }
    /// A pickup template for this skill; nothing in the game reads it.
    kv::SceneObject* TemplateToDrop() const { return templateToDrop.Get(); }
    SkillBehaviour* Skill() const { return skill.Get(); }

private:
    std::string sprite;
    kv::Ref<kv::SceneObject> templateToDrop;
    kv::Ref<SkillBehaviour> skill;
};
