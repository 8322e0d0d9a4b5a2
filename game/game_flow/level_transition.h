#pragma once
// In every level scene: starts the publishing service once per process, shows the end panels, and
// goes on to the next level or plays this one again from their buttons.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_button.h"
#include "game/level_system/level_loader.h"

class LevelTransition : public kv::Component {
    KV_COMPONENT(LevelTransition)
public:
    static void Describe(kv::Schema<LevelTransition>& s);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    static bool IsSdkInitialized() { return isSdkInitialized; }
    static void ResetForTests() { isSdkInitialized = false; }

private:
    void OnPublishingSdkReady();
    void OnLevelSuccess();
    void OnLevelFail();
    void LoadNextLevel();
    void RestartLevel();

    kv::Ref<kv::SceneObject> levelSuccessPanel;
    kv::Ref<kv::SceneObject> levelFailPanel;
    kv::Ref<kv::UiButton> successButton;
    kv::Ref<kv::UiButton> failButton;
    kv::Ref<QuenlowGames::LevelSystem::LevelLoader> levelLoader;
    static inline bool isSdkInitialized = false;
};
