/*
 * Turns two events into panel state: a level-up starts a delayed opening that sets the time scale
 * to 0, and a taken card sets it back to 1 and hides the panel. OnCreate looks up the experience
 * component that OnEnable and OnDisable subscribe through. Both handlers stay attached only while
 * this component is enabled.
 */
#include "game/progression/upgrade_panel_controller.h"

#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "game/progression/player_experience_user.h"
#include "game/progression/ui_upgradable.h"

void UpgradePanelController::Describe(kv::Schema<UpgradePanelController>& s) {
    s.Field("uiPanel", &UpgradePanelController::uiPanel);
    s.Field("panelOpeningDelay", &UpgradePanelController::panelOpeningDelay);
}

void UpgradePanelController::OnCreate() { playerExperienceUser = kv::FindFirst<PlayerExperienceUser>(); }

void UpgradePanelController::OnStart() {
    for (UIUpgradable* card : Owner().GetComponentsInChildren<UIUpgradable>(true)) card->Load();
}

void UpgradePanelController::OnEnable() {
    if (PlayerExperienceUser* xp = playerExperienceUser.Get()) xp->OnLevelUp.Subscribe(this, &UpgradePanelController::ShowPanel);
    // The event belongs to the card class, so no reference to the card taken is needed.
    UIUpgradable::OnUpgrade.Subscribe(this, &UpgradePanelController::ClosePanel);
}

void UpgradePanelController::OnDisable() {
    if (PlayerExperienceUser* xp = playerExperienceUser.Get()) {
        xp->OnLevelUp.Unsubscribe(this, &UpgradePanelController::ShowPanel);
    }
    UIUpgradable::OnUpgrade.Unsubscribe(this, &UpgradePanelController::ClosePanel);
}

void UpgradePanelController::ShowPanel(int) { StartRoutine(OpenAfterDelay()); }

kv::Routine UpgradePanelController::OpenAfterDelay() {
    co_await kv::WaitSeconds{panelOpeningDelay};
    // Time stops before the panel is activated, so code run by the activation already sees a scale
    // of 0.
    kv::Time::SetTimeScale(0);
    if (uiPanel) uiPanel->SetActive(true);
}

void UpgradePanelController::ClosePanel() {
    kv::Time::SetTimeScale(1);
    if (uiPanel) uiPanel->SetActive(false);
}
