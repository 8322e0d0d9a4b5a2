#pragma once
// PlayerSkillIndicator: flashes a freshly picked skill's icon: it fades in, floats to its resting place
// and fades out.

#include "engine/core/component.h"
#include "engine/math/rgba.h"
#include "engine/math/vec2.h"
#include "engine/routines/routine.h"
#include "engine/ui/ui_image.h"

class SkillData;
class SkillUser;

class PlayerSkillIndicator : public kv::Component {
    KV_COMPONENT(PlayerSkillIndicator)
public:
    static void Describe(kv::Schema<PlayerSkillIndicator>& s);

    /// Starts one flash; a pick during a flash starts another on the same image.
    void OnSkillPicked(SkillData& obj);

    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    kv::Routine ImageRoutine(kv::Ref<SkillData> obj);

    kv::Ref<SkillUser> skillUser;
    kv::Ref<kv::UiImage> image;
    // Channels of 255 show as full intensity; only the alpha of 0 hides it.
    kv::Rgba transparent{255, 255, 255, 0};
    kv::Vec2 defaultPosition{};
};
