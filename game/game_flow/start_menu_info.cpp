/*
 * Fills the start menu's texts once, at start: the level line from the sequence's shown number and
 * the authored name, the enemy line from the holders found. A text that is not set is skipped
 * without affecting the other.
 */
#include "game/game_flow/start_menu_info.h"

#include "engine/core/runtime.h"
#include "game/game_flow/enemy_holder.h"
#include "game/level_system/level_manager.h"

namespace GameCore {

void StartMenuInfo::Describe(kv::Schema<StartMenuInfo>& s) {
    s.Field("levelName", &StartMenuInfo::levelName);
    s.Field("levelText", &StartMenuInfo::levelText);
    s.Field("enemiesText", &StartMenuInfo::enemiesText);
}

std::string StartMenuInfo::LevelLine(int levelNumber, const std::string& name) {
    std::string line = "Level " + std::to_string(levelNumber);
    // The escape is an en dash; an empty name adds neither dash nor trailing space.
    if (!name.empty()) line += " \u2013 " + name;
    return line;
}

std::string StartMenuInfo::EnemiesLine(int count) {
    return std::to_string(count) + (count == 1 ? " enemy ship" : " enemy ships");
}

void StartMenuInfo::OnStart() {
    if (levelText) levelText->SetText(LevelLine(QuenlowGames::LevelSystem::LevelManager::UILevelIndex(), levelName));
    if (enemiesText) {
        int count = 0;
        // Counts the listed enemies, not EnemyCount, which stays 0 until the holder's own OnStart.
        for (EnemyHolder* holder : kv::Runtime::Current().FindAll<EnemyHolder>()) count += static_cast<int>(holder->Watched());
        enemiesText->SetText(EnemiesLine(count));
    }
}

}  // namespace GameCore
