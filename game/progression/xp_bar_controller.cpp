/*
 * Fills the experience bar and writes the level number, driven by the XPTween on the same object.
 * OnCreate looks up the player and that tween, and the later methods depend on both. OnStart sets
 * the fill at once from the player's present experience. From then on OnTweenFinished runs
 * UpdateBar, which eases the fill, and UpdateText, which rewrites the label when the level differs
 * from currentLevel.
 */
#include "game/progression/xp_bar_controller.h"
#include "engine/core/placement.h"

#include <string>

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_service.h"

namespace GameCore::LevelSystem::UI {

void XpBarController::Describe(kv::Schema<XpBarController>& s) {
    s.Field("levelText", &XpBarController::levelText);
    s.Field("image", &XpBarController::image);
}

float XpBarController::Fraction(const PlayerExperienceUser& user) {
    const LevelRequirement* table = user.GetLevelRequirement();
    if (!table) return 0;
    const std::vector<int>& required = table->ExperienceRequired();
    const int level = user.Level();
    if (level < 0) return 0;
    // The top level has no next requirement: the bar shows it full.
    if (static_cast<size_t>(level) >= required.size()) return 1;
    // With requirements {10, 20, 40}, level 2 and 10 experience give 10 / 40 = 0.25. A requirement
    // of 0 counts as full instead of dividing by zero.
    const float need = static_cast<float>(required[static_cast<size_t>(level)]);
    return need > 0 ? static_cast<float>(user.Experience()) / need : 1.0f;
}

void XpBarController::OnCreate() {
    playerExperienceUser = kv::FindFirst<PlayerExperienceUser>();
    xpTween = Owner().GetComponent<GameCore::XPTween>();
}

void XpBarController::OnStart() {
    // The saved share from the first frame: an ease in game time would wait for the start menu's tap.
    if (image && playerExperienceUser) image->fillAmount = Fraction(*playerExperienceUser);
    // currentLevel is still 0 here, so a saved level of 3 gets its label written, while level 0
    // keeps the authored text. Assigning currentLevel first would leave the saved level unwritten.
    UpdateText();
    if (playerExperienceUser) currentLevel = playerExperienceUser->Level();
}

void XpBarController::OnEnable() {
    if (!xpTween) return;
    xpTween->OnTweenFinished.Subscribe(this, &XpBarController::UpdateBar);
    xpTween->OnTweenFinished.Subscribe(this, &XpBarController::UpdateText);
}

void XpBarController::OnDisable() {
    if (!xpTween) return;
    xpTween->OnTweenFinished.Unsubscribe(this, &XpBarController::UpdateBar);
    xpTween->OnTweenFinished.Unsubscribe(this, &XpBarController::UpdateText);
}

void XpBarController::UpdateBar() {
    if (!image || !playerExperienceUser) return;
    kv::UiImage* bar = image.Get();
    kv::Tweens::To([bar] { return bar->fillAmount; }, [bar](float f) { bar->fillAmount = f; },
                   Fraction(*playerExperienceUser), 0.25f, bar);
}

void XpBarController::UpdateText() {
    if (!playerExperienceUser) return;
    const int level = playerExperienceUser->Level();
    if (level == currentLevel) return;
    if (levelText) levelText->SetText(std::to_string(level));
    UpdateBar();
}

}  // namespace GameCore::LevelSystem::UI
