#include "game/game_flow/menu_panel_manager.h"

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_system.h"

namespace GameCore {

void MenuPanelManager::OnStart() { kv::Time::SetTimeScale(0); }

void MenuPanelManager::OnUpdate() {
    if (!kv::Input::GetPointerDown()) return;
    if (!StartsTheLevel(kv::UiSystem::PressedOnThisFrame())) return;
    kv::Time::SetTimeScale(1);
    kv::Destroy(Owner());
}

bool MenuPanelManager::StartsTheLevel(const kv::UiGraphic* pressedOn) const {
    if (!pressedOn) return true;
    const kv::SceneObject& top = pressedOn->Owner();
    if (top.GetComponentInParent<kv::UiButton>()) return false;
    // Above the menu lies only what opens over it (the settings): a press there is not the first touch.
    for (const kv::Placement* at = &top.Place(); at; at = at->Parent()) {
        if (at == &Place()) return true;
    }
    return false;
}

}  // namespace GameCore
