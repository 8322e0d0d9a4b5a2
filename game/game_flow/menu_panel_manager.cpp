/*
 * Sets the time scale to 0 at start and polls for a pointer press. The press restores the scale to
 * 1 before the object is destroyed, as no later update would do it.
 */
#include "game/game_flow/menu_panel_manager.h"

#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"

namespace GameCore {

void MenuPanelManager::OnStart() { kv::Time::SetTimeScale(0); }

void MenuPanelManager::OnUpdate() {
    if (!kv::Input::GetPointerDown()) return;
    kv::Time::SetTimeScale(1);
    kv::Destroy(Owner());
}

}  // namespace GameCore
