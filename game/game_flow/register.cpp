/*
 * Enters the game-flow components in kv::TypeRegistry, along with LevelLoader from the level
 * system, which they rely on for the loading screen. LevelTransition and FrameRateController are
 * global classes, which is why they need no qualifier inside GameCore.
 */
#include "game/game_flow/register.h"

#include "engine/core/type_registry.h"
#include "game/game_flow/frame_rate_controller.h"
#include "game/game_flow/level_transition.h"
#include "game/game_flow/menu_panel_manager.h"
#include "game/game_flow/timed_hide.h"
#include "game/level_system/level_loader.h"

namespace GameCore {

void RegisterGameFlowTypes() {
    kv::TypeRegistry::Register<LevelTransition>();
    kv::TypeRegistry::Register<MenuPanelManager>();
    kv::TypeRegistry::Register<FrameRateController>();
    kv::TypeRegistry::Register<TimedHide>();
    kv::TypeRegistry::Register<QuenlowGames::LevelSystem::LevelLoader>();
}

}  // namespace GameCore
