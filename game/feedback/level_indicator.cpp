/*
 * Writes the player-facing level number into the UiText on its own object. The number is read from
 * LevelManager once, so a later advance does not change a label already started.
 */
#include "game/feedback/level_indicator.h"
#include "engine/core/placement.h"

#include <string>

#include "engine/core/scene_object.h"
#include "game/level_system/level_manager.h"

namespace GameCore {

void LevelIndicator::OnCreate() { tmp = Owner().GetComponent<kv::UiText>(); }

void LevelIndicator::OnStart() {
    if (tmp) tmp->SetText("Level " + std::to_string(QuenlowGames::LevelSystem::LevelManager::UILevelIndex()));
}

}  // namespace GameCore
