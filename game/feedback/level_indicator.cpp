/*
 * Writes the level label into the text component of its own object, found at creation and filled
 * in once at start.
 */
#include "game/feedback/level_indicator.h"
#include "engine/core/placement.h"

#include <string>

#include "engine/core/scene_object.h"
#include "game/level_system/level_manager.h"

namespace GameCore {

void LevelIndicator::Describe(kv::Schema<LevelIndicator>& s) { s.Field("levelName", &LevelIndicator::levelName); }

std::string LevelIndicator::Label(int level, const std::string& name) {
    std::string text = "Level " + std::to_string(level);
    if (!name.empty()) text += " - " + name;
    return text;
}

void LevelIndicator::OnCreate() { tmp = Owner().GetComponent<kv::UiText>(); }

void LevelIndicator::OnStart() {
    // Without a text component nothing is written, and a later change of level index is not
    // followed.
    if (tmp) tmp->SetText(Label(QuenlowGames::LevelSystem::LevelManager::UILevelIndex(), levelName));
}

}  // namespace GameCore
