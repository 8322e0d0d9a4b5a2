/*
 * Carries the player's level and experience between the save record and the base class. The
 * experience is written only after the base gain has returned, so a level-up within that gain
 * leaves the reset value of 0 in the record, not the sum that triggered it.
 */
#include "game/progression/player_experience_user.h"

#include <string>

#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "game/save_system/save_manager.h"

using QuenlowGames::SaveSystem::SaveManager;

void PlayerExperienceUser::Describe(kv::Schema<PlayerExperienceUser>& s) { ExperienceUser::Describe(s); }

void PlayerExperienceUser::OnCreate() {
    const auto& record = SaveManager::Data();
    currentLevel = record.playerLevel;
    if (currentLevel < 1) {
        // Levels count from 1; a lower one would look up a requirement before the table's start.
        kv::Log::Warning(DebugName() + ": saved playerLevel " + std::to_string(currentLevel) +
                         " is below 1; taken as 1");
        currentLevel = 1;
    }
    SetExperience(record.playerExp);
}

void PlayerExperienceUser::Gain(int amount) {
    ExperienceUser::Gain(amount);
    SaveManager::Data().playerExp = Experience();
}

void PlayerExperienceUser::LevelUp() {
    // Saturating, so a level at the largest int stays there instead of overflowing.
    currentLevel = kv::Mathf::AddSaturated(currentLevel, 1);
    SetExperience(0);
    OnLevelUp.Raise(currentLevel);
    SaveManager::Data().playerLevel = currentLevel;
}
