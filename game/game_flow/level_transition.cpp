/*
 * Connects a level scene to the game's phases: it raises the game start once the publishing
 * service is ready, opens a panel when the level ends, and turns the panel's button into a load
 * through LevelManager. The loading screen is looked up at creation, because it comes from an
 * earlier scene and survives the change. Subscriptions to the static GameManager events are undone
 * in OnDisable, since those events outlive this scene.
 */
#include "game/game_flow/level_transition.h"

#include <stdexcept>

#include "engine/core/runtime.h"
#include "engine/services/publishing.h"
#include "game/game_flow/game_manager.h"
#include "game/level_system/level_manager.h"

using GameCore::GameManager;
using QuenlowGames::LevelSystem::LevelLoader;
using QuenlowGames::LevelSystem::LevelManager;

void LevelTransition::Describe(kv::Schema<LevelTransition>& s) {
    s.Field("levelSuccessPanel", &LevelTransition::levelSuccessPanel);
    s.Field("levelFailPanel", &LevelTransition::levelFailPanel);
    s.Field("successButton", &LevelTransition::successButton);
    s.Field("failButton", &LevelTransition::failButton);
}

void LevelTransition::OnCreate() {
    levelLoader = kv::FindFirst<LevelLoader>();
    if (isSdkInitialized) return;
    // Static, so later level scenes return above. It is set before the service is called and
    // therefore means that initialization was begun, not that the service is ready.
    isSdkInitialized = true;
    // The ready callback may come after this scene is gone; the game start needs no instance.
    auto& sdk = kv::PublishingSdk::Instance();
    // Registered before Initialize, so that a callback made during that call is not missed.
    sdk.RegisterReadyCallback([self = kv::Ref<LevelTransition>(this)] {
        if (self) self->OnPublishingSdkReady();
        else GameManager::GameStart();
    });
    sdk.Initialize();
}

void LevelTransition::OnPublishingSdkReady() { GameManager::GameStart(); }

void LevelTransition::OnEnable() {
    GameManager::OnLevelSuccess.Subscribe(this, &LevelTransition::OnLevelSuccess);
    GameManager::OnLevelFail.Subscribe(this, &LevelTransition::OnLevelFail);
    if (successButton) successButton->onClick.Subscribe(this, &LevelTransition::LoadNextLevel);
    if (failButton) failButton->onClick.Subscribe(this, &LevelTransition::RestartLevel);
}

void LevelTransition::OnDisable() {
    GameManager::OnLevelSuccess.Unsubscribe(this, &LevelTransition::OnLevelSuccess);
    GameManager::OnLevelFail.Unsubscribe(this, &LevelTransition::OnLevelFail);
    if (successButton) successButton->onClick.Unsubscribe(this, &LevelTransition::LoadNextLevel);
    if (failButton) failButton->onClick.Unsubscribe(this, &LevelTransition::RestartLevel);
}

void LevelTransition::OnLevelSuccess() {
    if (levelSuccessPanel) levelSuccessPanel->SetActive(true);
}

void LevelTransition::OnLevelFail() {
    if (levelFailPanel) levelFailPanel->SetActive(true);
}

// A null loader is allowed here: LevelManager then loads the next scene without a loading screen.
void LevelTransition::LoadNextLevel() { LevelManager::LoadNextLevel(levelLoader); }

// Leaves the level position and number untouched, so LevelManager picks the same scene again.
// Unlike LoadNextLevel it needs a loader, because it dereferences it.
void LevelTransition::RestartLevel() {
    if (!levelLoader) throw std::logic_error("no loading screen to restart the level behind");
    LevelManager::LoadScene(*levelLoader);
}
