#pragma once
// The hub of the game's phases: the game has started, a level has started or ended, won or lost.

#include "engine/events/event.h"

namespace GameCore {

class GameManager {
public:
    static inline kv::Event<> OnGameStart;
    static inline kv::Event<> OnGameOver;
    static inline kv::Event<> OnLevelStart;
    static inline kv::Event<> OnLevelOver;
    static inline kv::Event<> OnLevelSuccess;
    static inline kv::Event<> OnLevelFail;

    /// True from LevelStart until the next level end.
    static bool IsLevelPlaying() { return isLevelPlaying_; }

    static void GameStart();
    static void GameOver();
    static void LevelStart();
    /// The completed notice, then OnLevelOver, then OnLevelSuccess. Not guarded against a second call.
    static void LevelSuccess();
    /// The failed notice, then OnLevelOver, then OnLevelFail. Not guarded against a second call.
    static void LevelFail();

    static void ResetForTests();

private:
    static void LevelOver();
    static inline bool isLevelPlaying_ = false;
};

}  // namespace GameCore
