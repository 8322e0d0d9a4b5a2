/*
 * Enters the game flow's components in the type registry and gives string names to the methods
 * that buttons call, such as Toggle through a click action. Each type is registered before its
 * methods are named.
 */
#include "game/game_flow/register.h"

#include "engine/core/type_registry.h"
#include "game/game_flow/frame_rate_controller.h"
#include "game/game_flow/level_transition.h"
#include "game/game_flow/menu_panel_manager.h"
#include "game/game_flow/pause_menu.h"
#include "game/game_flow/setting_toggle.h"
#include "game/game_flow/settings_menu.h"
#include "game/game_flow/timed_hide.h"
#include "game/level_system/level_loader.h"

namespace GameCore {

void RegisterGameFlowTypes() {
    kv::TypeRegistry::Register<LevelTransition>();
    kv::TypeRegistry::Register<MenuPanelManager>();
    kv::TypeRegistry::Register<FrameRateController>();
    kv::TypeRegistry::Register<TimedHide>();
    kv::TypeRegistry::Register<PauseMenu>();
    // The string is the name under which the method is registered, independent of the C++ symbol:
    // renaming the function leaves it as it is, while changing the string changes the name that
    // callers must use.
    kv::TypeRegistry::RegisterMethod<PauseMenu>("Pause", &PauseMenu::Pause);
    kv::TypeRegistry::RegisterMethod<PauseMenu>("Resume", &PauseMenu::Resume);
    kv::TypeRegistry::RegisterMethod<PauseMenu>("RestartLevel", &PauseMenu::RestartLevel);
    kv::TypeRegistry::Register<SettingToggle>();
    kv::TypeRegistry::RegisterMethod<SettingToggle>("Toggle", &SettingToggle::Toggle);
    kv::TypeRegistry::Register<SettingsMenu>();
    kv::TypeRegistry::RegisterMethod<SettingsMenu>("OpenSettings", &SettingsMenu::OpenSettings);
    kv::TypeRegistry::RegisterMethod<SettingsMenu>("CloseSettings", &SettingsMenu::CloseSettings);
    // Comes from the level system's folder and namespace, but is registered along with the game
    // flow; PauseMenu looks it up when created.
    kv::TypeRegistry::Register<QuenlowGames::LevelSystem::LevelLoader>();
}

}  // namespace GameCore
