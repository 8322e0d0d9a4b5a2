#pragma once
// SkillCollectible: a skill pickup floating on the water; the player's magnet draws it in.

#include "engine/core/component.h"
#include "engine/events/event.h"
#include "game/combat/rewards/collectibles.h"
#include "game/skills/skill_data.h"

class SkillCollectible : public kv::Component, public ICollectible {
    KV_COMPONENT(SkillCollectible)
public:
    static void Describe(kv::Schema<SkillCollectible>& s) { s.Field("data", &SkillCollectible::data); }

    SkillData* Data() const { return data.Get(); }
    void SetData(SkillData* value) { data = value; }

    bool IsCollected() const override { return isCollected; }
    void SetIsCollected(bool collected) override { isCollected = collected; }
    kv::Placement& Placement() override { return Place(); }
    /// Grants the skill to a SkillUser on the collector's object, raises onCollected and destroys the
    /// pickup; without a SkillUser nothing happens and the pickup stays where it is.
    void OnCollected(kv::Placement& collector) override;

    kv::Event<> onCollected;

private:
    kv::Ref<SkillData> data;
    bool isCollected = false;
};
