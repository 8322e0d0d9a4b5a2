/*
 * Gathers experience and trades it for a level when the table's requirement is met. Gain drives
 * the sequence, and both counters saturate instead of overflowing.
 */
#include "game/progression/experience_user.h"

#include <stdexcept>
#include <string>

#include "engine/math/mathf.h"

namespace GameCore::LevelSystem {

void ExperienceUser::Gain(int amount) {
    _experience = kv::Mathf::AddSaturated(_experience, amount);
    OnExpGained.Raise();
    if (CheckLevelUp()) LevelUp();
}

void ExperienceUser::LevelUp() {
    // Cleared before the event, so listeners read the new level with no experience.
    _experience = 0;
    currentLevel = kv::Mathf::AddSaturated(currentLevel, 1);
    OnLevelUp.Raise(currentLevel);
}

bool ExperienceUser::CheckLevelUp() const {
    const LevelRequirement* requirement = levelRequirement.Get();
    if (!requirement) throw std::logic_error(DebugName() + " has no levelRequirement");
    const std::vector<int>& required = requirement->ExperienceRequired();
    // The top level is the table's length: its last entry never gates a level-up.
    if (currentLevel >= static_cast<int>(required.size())) return false;
    if (currentLevel < 1) {
        throw std::out_of_range(DebugName() + ": level " + std::to_string(currentLevel) +
                                " has no experience requirement (levels count from 1)");
    }
    // With a table of {100, 250}, level 1 needs 100 and level 2 is already the top.
    return _experience >= required[static_cast<size_t>(currentLevel - 1)];
}

}  // namespace GameCore::LevelSystem
