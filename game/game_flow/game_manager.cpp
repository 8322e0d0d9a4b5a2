/*
 * Announces the phases of the game through static events, and tells the publishing service when a
 * level starts, is won or is lost. EnemyHolder calls in when the last enemy dies, and
 * LevelTransition listens for the result to show its panels. The notices carry the level number as
 * it stands, and that number moves on only when the next level is loaded.
 */
#include "game/game_flow/game_manager.h"

#include "engine/services/publishing.h"
#include "game/game_flow/publishing_notices.h"
#include "game/level_system/level_manager.h"

namespace GameCore {

using QuenlowGames::LevelSystem::LevelManager;

void GameManager::GameStart() { OnGameStart.Raise(); }
void GameManager::GameOver() { OnGameOver.Raise(); }

void GameManager::LevelStart() {
    kv::PublishingSdk::Instance().Notify(PublishingNotices::LevelStarted, LevelManager::UILevelIndex());
    OnLevelStart.Raise();
    isLevelPlaying_ = true;
}

void GameManager::LevelOver() {
    // The flag changes after the event, so IsLevelPlaying still reads true during OnLevelOver, but
    // reads false by the time OnLevelSuccess or OnLevelFail is raised.
    OnLevelOver.Raise();
    isLevelPlaying_ = false;
}

void GameManager::LevelSuccess() {
    kv::PublishingSdk::Instance().Notify(PublishingNotices::LevelCompleted, LevelManager::UILevelIndex());
    LevelOver();
    OnLevelSuccess.Raise();
}

void GameManager::LevelFail() {
    kv::PublishingSdk::Instance().Notify(PublishingNotices::LevelFailed, LevelManager::UILevelIndex());
    LevelOver();
    OnLevelFail.Raise();
}

void GameManager::ResetForTests() {
    OnGameStart.Clear();
    OnGameOver.Clear();
    OnLevelStart.Clear();
    OnLevelOver.Clear();
    OnLevelSuccess.Clear();
    OnLevelFail.Clear();
    isLevelPlaying_ = false;
}

}  // namespace GameCore
