#include "game/progression/level_requirement.h"
#include "engine/core/placement.h"

#include "engine/math/mathf.h"

namespace GameCore::LevelSystem {

void LevelRequirement::Add() {
    if (experienceRequired.empty()) {
        experienceRequired.push_back(100);
        return;
    }
    // Single precision on purpose: 1.15f is a little below 1.15, and the authored tables follow it.
    const float next = static_cast<float>(experienceRequired.back()) * 1.15f;
    experienceRequired.push_back(kv::Mathf::RoundToInt(next));
}

}  // namespace GameCore::LevelSystem
