/*
 * Writes the ship's level as decimal text: once at start from Level(), then from the number that
 * each OnLevelUp event carries. It listens only while the component is enabled.
 */
#include "game/progression/level_text_controller.h"
#include "engine/core/placement.h"

#include <string>

namespace GameCore::LevelSystem::UI {

void LevelTextController::OnStart() {
    if (experienceUser) UpdateText(experienceUser->Level());
}

void LevelTextController::OnEnable() {
    if (experienceUser) experienceUser->OnLevelUp.Subscribe(this, &LevelTextController::UpdateText);
}

void LevelTextController::OnDisable() {
    if (experienceUser) experienceUser->OnLevelUp.Unsubscribe(this, &LevelTextController::UpdateText);
}

void LevelTextController::UpdateText(int level) {
    if (tmp) tmp->SetText(std::to_string(level));
}

}  // namespace GameCore::LevelSystem::UI
