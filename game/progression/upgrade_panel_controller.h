#pragma once
// UpgradePanelController: every level-up of the player opens the upgrade panel a moment later, with game
// time stopped until a card is taken. At start it loads every card below it, so the saved statistics are
// back in the player's data before the ship's own components start.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/routines/routine.h"

class PlayerExperienceUser;

class UpgradePanelController : public kv::Component {
    KV_COMPONENT(UpgradePanelController)
public:
    // Before the player's health fills its hit points from the (loaded) maximum.
    static constexpr int ExecutionOrder = -200;

    static void Describe(kv::Schema<UpgradePanelController>& s);

    bool IsOpen() const { return uiPanel && uiPanel->ActiveSelf(); }

    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowPanel(int level);
    void ClosePanel();
    kv::Routine OpenAfterDelay();

    kv::Ref<kv::SceneObject> uiPanel;
    float panelOpeningDelay = 0.5f;
    kv::Ref<PlayerExperienceUser> playerExperienceUser;
};
