#pragma once
// SkillUser: on the player's ship; owns the skill assets, hands them their user at creation, and takes
// the skills that pickups grant.

#include <vector>

#include "engine/core/component.h"
#include "engine/events/event.h"
#include "engine/render/particle_system.h"
#include "game/skills/skill_behaviour.h"

class SkillData;

class SkillUser : public kv::Component {
    KV_COMPONENT(SkillUser)
public:
    static void Describe(kv::Schema<SkillUser>& s);
    /// Run when the file is read: every listed skill must exist.
    void Validate() const;

    /// Raised after a pick, with the picked skill.
    kv::Event<SkillData&> OnSkillPicked;

    /// Grants the skill of `skillData`: its count restarts and OnSkillPicked is raised. Throws
    /// std::logic_error when the data names no skill.
    void PickSkill(SkillData& skillData);

    void OnCreate() override;

private:
    std::vector<kv::Ref<SkillBehaviour>> skills;
    kv::Ref<kv::ParticleSystem> skillPickedParticle;
};
