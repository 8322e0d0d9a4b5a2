#pragma once
// XPTween: on every experience gain, an icon flies from the ship's place on the screen to the bar's icon;
// on arrival the bar pulses and OnTweenFinished is raised. Each gain has its own pooled icon.

#include "engine/core/placement.h"
#include "engine/events/event.h"
#include "engine/math/vec2.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_rect.h"
#include "game/libraries/pool/pool_base.h"
#include "game/progression/player_experience_user.h"
#include "game/progression/xp_image.h"

namespace GameCore {

class XPTween : public PoolBase<XPImage> {
    KV_COMPONENT(XPTween)
public:
    static void Describe(kv::Schema<XPTween>& s);

    void OnCreate() override;
    /// Fills the pool; throws std::logic_error naming the field when it would hold no icon.
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Raised when an icon arrives, while the bar's pulse runs.
    kv::Event<> OnTweenFinished;

private:
    void OnExpGained();
    void Arrive(XPImage* icon);
    void PulseTo(float scale, bool thenBack);

    kv::Ref<kv::UiRect> xpBarIcon;
    kv::Ref<kv::UiRect> xpBar;
    kv::Ref<PlayerExperienceUser> playerExperienceUser;
    kv::Placement* playerPlacement = nullptr;
    kv::Ref<kv::Camera> mainCamera;
    kv::Vec2 barSize_{};
    float pulse_ = 1;
};

}  // namespace GameCore
