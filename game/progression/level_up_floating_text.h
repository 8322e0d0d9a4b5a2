#pragma once
// LevelUpFloatingText: at every level-up a label rises from the ship's place on the screen and fades.

#include "engine/core/component.h"
#include "engine/math/rgba.h"
#include "engine/render/camera.h"
#include "engine/tween/sequence.h"
#include "engine/ui/ui_text.h"
#include "game/progression/player_experience_user.h"

class LevelUpFloatingText : public kv::Component {
    KV_COMPONENT(LevelUpFloatingText)
public:
    static void Describe(kv::Schema<LevelUpFloatingText>& s) { s.Field("levelUpText", &LevelUpFloatingText::levelUpText); }

    /// Interface units the label rises (screen pixels at the reference height).
    static constexpr float kRise = 250;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnLevelUp(int level);

    kv::Ref<kv::UiText> levelUpText;
    kv::Ref<PlayerExperienceUser> _playerExperienceUser;
    kv::Placement* playerPlacement = nullptr;
    kv::Ref<kv::Camera> mainCamera;
    kv::Rgba authoredColor_ = kv::Rgba::White();
    kv::Sequence running_;
};
