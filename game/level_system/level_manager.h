#pragma once
// The level sequence: which build-list scene is played next, the level number shown to the player, and
// the loading of level scenes behind the loading screen.
//
// Two namespaces are called LevelSystem, as the design names them: QuenlowGames::LevelSystem (here, in
// level_system/) is the sequence of level scenes; GameCore::LevelSystem (progression/) is the ship's
// experience level. "Level" in this folder is a scene of the sequence: UILevelIndex the number shown to
// the player, CurrentLevelIndex the position in the playable list, a build index the scene's place in the
// build list.

#include <vector>

#include "engine/core/object.h"
#include "engine/routines/routine.h"

namespace QuenlowGames::LevelSystem {

class LevelLoader;

class LevelManager {
public:
    /// The level number shown to the player and sent with the publishing notices.
    static int UILevelIndex() { return uiLevelIndex_; }

    /// Load(), then FindScenes(). A run that resumes past the tutorials drops them at once (see docs).
    static void Init();
    /// Advances the sequence, copies it into the save record and loads the new current level.
    static void LoadNextLevel(kv::Ref<LevelLoader> levelLoader);
    /// Loads the current level behind the loading screen; returns once the first wait has begun.
    static void LoadScene(LevelLoader& levelLoader);
    /// Loads the current level without a loading screen.
    static void LoadScene();

    // For tests and tools: the sequence as it stands.
    static int CurrentLevelIndex() { return currentLevelIndex_; }
    static const std::vector<int>& PlayableSceneIndexes() { return playableSceneIndexes_; }
    static const std::vector<int>& TutorialSceneIndexes() { return tutorialSceneIndexes_; }
    static void ResetForTests();

private:
    static void Load();
    static void Save();
    static void FindScenes();
    static void RemoveTutorials();
    /// The build index to load now; a position outside the list is taken as 0, with a warning.
    static int SceneToLoad();
    static kv::Routine LoadSceneRoutine(kv::Ref<LevelLoader> levelLoader);

    static inline int uiLevelIndex_ = 0;
    static inline int currentLevelIndex_ = 0;
    static inline std::vector<int> playableSceneIndexes_;
    static inline std::vector<int> tutorialSceneIndexes_;
};

}  // namespace QuenlowGames::LevelSystem
