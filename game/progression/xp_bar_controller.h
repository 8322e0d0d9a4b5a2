#pragma once
// XpBarController: the experience bar and its level label. Both move only when a flying icon arrives,
// never at the moment of the gain itself.

#include "engine/core/component.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/progression/player_experience_user.h"
#include "game/progression/xp_tween.h"

namespace GameCore::LevelSystem::UI {

class XpBarController : public kv::Component {
    KV_COMPONENT(XpBarController)
public:
    static void Describe(kv::Schema<XpBarController>& s);

    /// Experience / the requirement at index Level; full at the top level, where the table has no entry.
    static float Fraction(const PlayerExperienceUser& user);

    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

    void UpdateBar();
    void UpdateText();

private:
    kv::Ref<kv::UiText> levelText;
    kv::Ref<kv::UiImage> image;
    kv::Ref<PlayerExperienceUser> playerExperienceUser;
    kv::Ref<GameCore::XPTween> xpTween;
    int currentLevel = 0;
};

}  // namespace GameCore::LevelSystem::UI
