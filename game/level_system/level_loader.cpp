/*
 * Owns the loading screen and hands the choice of level to LevelManager. OnCreate prepares the
 * level lists, OnStart loads the saved level, and from then on the object stays alive and hosts
 * the loading routine for each later change. A failed load arrives through the scene manager's
 * OnLoadFailed event and swaps the progress canvas for the error panel.
 */
#include "game/level_system/level_loader.h"

#include "engine/core/json_limits.h"
#include "engine/core/runtime.h"
#include "game/level_system/level_manager.h"

namespace QuenlowGames::LevelSystem {
namespace {
kv::SceneManager& Scenes() { return kv::Runtime::Current().GetService<kv::SceneManager>(); }
}  // namespace

void LevelLoader::Describe(kv::Schema<LevelLoader>& s) {
    s.Field("loaderCanvas", &LevelLoader::loaderCanvas);
    s.Field("bar", &LevelLoader::bar);
    s.Field("errorPanel", &LevelLoader::errorPanel);
    s.Field("errorText", &LevelLoader::errorText);
    s.Field("errorButton", &LevelLoader::errorButton);
}

void LevelLoader::OnCreate() {
    // LevelManager runs its loading routine on this component, so the object must outlive the
    // scene being replaced.
    Owner().MarkSurvivesLoads();
    LevelManager::Init();
}

void LevelLoader::OnEnable() {
    Scenes().OnLoadFailed.Subscribe(this, &LevelLoader::OnLoadFailed);
    if (errorButton) errorButton->onClick.Subscribe(this, &LevelLoader::GoOnAfterLoadError);
}

void LevelLoader::OnStart() { LevelManager::LoadScene(*this); }

void LevelLoader::OnDisable() {
    Scenes().OnLoadFailed.Unsubscribe(this, &LevelLoader::OnLoadFailed);
    if (errorButton) errorButton->onClick.Unsubscribe(this, &LevelLoader::GoOnAfterLoadError);
}

void LevelLoader::OnLoadFailed(const kv::SceneLoadOperation& load) {
    // An empty message would make ShowsLoadError read false and the error button do nothing, so a
    // text is always stored.
    loadError_ = load.Error().empty() ? "unknown error" : load.Error();
    failedScene_ = load.Path();
    failedBuildIndex_ = load.BuildIndex();
    if (kv::SceneObject* canvas = LoaderCanvas()) canvas->SetActive(false);
    // A few lines on a phone's screen; the whole message is in the log.
    if (errorText) errorText->SetText(kv::CutShort(loadError_, 240));
    if (errorPanel) errorPanel->SetActive(true);
}

void LevelLoader::GoOnAfterLoadError() {
    // The error is cleared below before the next load begins, so a second press returns here
    // instead of skipping another level.
    if (!ShowsLoadError()) return;
    loadError_.clear();
    failedScene_.clear();
    failedBuildIndex_ = -1;
    if (errorPanel) errorPanel->SetActive(false);
    LevelManager::LoadNextLevel(kv::Ref<LevelLoader>(*this));
}

}  // namespace QuenlowGames::LevelSystem
