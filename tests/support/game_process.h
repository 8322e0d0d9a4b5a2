#pragma once
// The game's process-wide state (the static hubs and the publishing service) back to how a new process
// starts, so that tests playing the whole game in one process do not see each other's levels and saves.

#include "engine/services/publishing.h"
#include "game/game_flow/game_manager.h"
#include "game/game_flow/level_transition.h"
#include "game/level_system/level_manager.h"
#include "game/save_system/save_manager.h"

namespace kv::test {

inline void ResetGameProcess() {
    QuenlowGames::SaveSystem::SaveManager::ResetForTests();
    QuenlowGames::LevelSystem::LevelManager::ResetForTests();
    GameCore::GameManager::ResetForTests();
    ::LevelTransition::ResetForTests();
    kv::PublishingSdk::Instance().ResetForTests();
}

}  // namespace kv::test
