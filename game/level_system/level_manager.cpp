/*
 * Keeps the player's place in the level sequence and loads the scene for it. Init reads the saved
 * counters and sorts the build list into playable and tutorial scenes; it must run before any
 * load, which LevelLoader ensures by calling it on creation. LoadNextLevel advances and saves,
 * SceneToLoad turns the position into a build index, and the LoadScene overloads load it with or
 * without a loading screen. The two counters differ: uiLevelIndex_ keeps rising, while
 * currentLevelIndex_ is a position in the playable list and wraps.
 */
#include "game/level_system/level_manager.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/scenes/scene_manager.h"
#include "engine/tween/tween_service.h"
#include "game/level_system/level_loader.h"
#include "game/save_system/save_manager.h"

namespace QuenlowGames::LevelSystem {
namespace {
kv::SceneManager& Scenes() { return kv::Runtime::Current().GetService<kv::SceneManager>(); }
}  // namespace

void LevelManager::Init() {
    Load();
    FindScenes();
    // The saved position was taken in the list without tutorials once the player was past them: drop them
    // now, as the advance that got there did, so that a restarted game resumes the level it was on.
    if (uiLevelIndex_ > static_cast<int>(tutorialSceneIndexes_.size())) RemoveTutorials();
}

void LevelManager::Load() {
    const auto& record = SaveSystem::SaveManager::Data();
    currentLevelIndex_ = record.currentLevelIndex;
    uiLevelIndex_ = record.uiLevelIndex;
}

// Copies the counters into SaveManager's record; this function does not itself ask for a write to
// disk.
void LevelManager::Save() {
    auto& record = SaveSystem::SaveManager::Data();
    record.currentLevelIndex = currentLevelIndex_;
    record.uiLevelIndex = uiLevelIndex_;
}

// Appends to both lists without clearing them, so it expects them to be empty. Words are matched
// anywhere in the path, folders included, and a tutorial scene normally lands in both lists.
void LevelManager::FindScenes() {
    const kv::BuildList& list = Scenes().GetBuildList();
    for (int i = 0; i < list.Count(); ++i) {
        const std::string& path = list.PathOf(i);
        auto has = [&path](const char* word) { return path.find(word) != std::string::npos; };
        if (!has("Transition") && !has("transition")) playableSceneIndexes_.push_back(i);
        if (has("Tutorial") || has("tutorial")) tutorialSceneIndexes_.push_back(i);
    }
}

// Scenes that are already gone are skipped, so repeated calls do no harm; LoadNextLevel makes one
// on every advance past the tutorials.
void LevelManager::RemoveTutorials() {
    for (int tutorial : tutorialSceneIndexes_) {
        auto it = std::find(playableSceneIndexes_.begin(), playableSceneIndexes_.end(), tutorial);
        if (it != playableSceneIndexes_.end()) playableSceneIndexes_.erase(it);
    }
}

void LevelManager::LoadNextLevel(kv::Ref<LevelLoader> levelLoader) {
    // Saturated, so the number stays at the largest int rather than overflowing.
    uiLevelIndex_ = kv::Mathf::AddSaturated(uiLevelIndex_, 1);
    const int count = static_cast<int>(playableSceneIndexes_.size());
    // With 5 playable scenes, position 3 becomes 4 and position 4 goes back to 0. An empty list
    // also gives 0, and SceneToLoad then throws.
    currentLevelIndex_ = currentLevelIndex_ < count - 1 ? currentLevelIndex_ + 1 : 0;
    // With 2 tutorials, level number 3 is the first to drop them, so the sequence repeats without
    // them.
    if (uiLevelIndex_ > static_cast<int>(tutorialSceneIndexes_.size())) RemoveTutorials();
    Save();
    if (levelLoader) LoadScene(*levelLoader);
    else LoadScene();
}

int LevelManager::SceneToLoad() {
    if (playableSceneIndexes_.empty()) throw std::out_of_range("no playable scene in the build list");
    // A saved position can fall outside the list, for example when the build list has become
    // shorter. It is reset to 0 and saved, so the index below is valid.
    if (currentLevelIndex_ < 0 || currentLevelIndex_ >= static_cast<int>(playableSceneIndexes_.size())) {
        kv::Log::Warning("level position " + std::to_string(currentLevelIndex_) + " is outside the " +
                         std::to_string(playableSceneIndexes_.size()) + " playable levels: loading the first");
        currentLevelIndex_ = 0;
        Save();
    }
    return playableSceneIndexes_[static_cast<size_t>(currentLevelIndex_)];
}

void LevelManager::LoadScene() { Scenes().LoadSceneAsync(SceneToLoad(), true); }

void LevelManager::LoadScene(LevelLoader& levelLoader) {
    levelLoader.StartRoutine(LoadSceneRoutine(kv::Ref<LevelLoader>(levelLoader)));
}

// Runs on the loader, which survives the scene change. Activation is held back until progress
// reaches 0.9, so the new scene does not appear while the bar is still being fed.
kv::Routine LevelManager::LoadSceneRoutine(kv::Ref<LevelLoader> loader) {
    if (kv::UiImage* bar = loader->Bar()) bar->SetFillAmount(0);
    // SceneToLoad can throw, so it runs before the canvas is shown.
    kv::SceneLoadHandle handle = Scenes().LoadSceneAsync(SceneToLoad(), true);
    handle->SetAllowActivation(false);
    if (kv::SceneObject* canvas = loader->LoaderCanvas()) canvas->SetActive(true);
    do {
        // The body runs before the test, so even an instant load shows the canvas for at least 0.1
        // s. Real time keeps the wait independent of the game's time scale.
        co_await kv::WaitRealtime{0.1};
        if (kv::UiImage* bar = loader->Bar()) {
            kv::Ref<kv::UiImage> barRef(bar);
            // Each pass starts a one-second ease from the current fill to the latest progress. The
            // callbacks hold a reference and check it, since the bar may go before the tween ends.
            kv::Tweens::To([barRef] { return barRef ? barRef->FillAmount() : 0.0f; },
                           [barRef](float v) {
                               if (barRef) barRef->SetFillAmount(v);
                           },
                           handle->Progress(), 1.0f)
                .SetLink(loader->Owner());
        }
    } while (handle->Progress() < 0.9f);
    handle->SetAllowActivation(true);
    if (kv::SceneObject* canvas = loader->LoaderCanvas()) canvas->SetActive(false);
}

void LevelManager::ResetForTests() {
    uiLevelIndex_ = 0;
    currentLevelIndex_ = 0;
    playableSceneIndexes_.clear();
    tutorialSceneIndexes_.clear();
}

}  // namespace QuenlowGames::LevelSystem
