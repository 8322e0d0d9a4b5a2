#include "game/game_flow/timed_hide.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/routines/routine.h"
#include "game/game_flow/game_manager.h"
#include "game/game_flow/menu_panel_manager.h"

namespace GameCore {

void TimedHide::Describe(kv::Schema<TimedHide>& s) {
    s.Field("target", &TimedHide::target);
    s.Field("showAfter", &TimedHide::showAfter);
    s.Field("hideAfter", &TimedHide::hideAfter);
}

void TimedHide::OnStart() {
    kv::SceneObject* shown = target.Get();
    if (!shown) {
        kv::Log::Error(DebugName() + ": no target to show and hide");
        return;
    }
    if (shown == &Owner()) kv::Log::Warning(DebugName() + ": hiding its own object stops its clock; give it a child");
    // Under the start menu a hint would lie under its title: it waits for the first tap.
    shown->SetActive(showAfter <= 0 && !kv::FindFirst<MenuPanelManager>());
    StartRoutine(Run());
}

void TimedHide::OnEnable() { GameManager::OnLevelOver.Subscribe(this, &TimedHide::HideForGood); }

void TimedHide::OnDisable() { GameManager::OnLevelOver.Unsubscribe(this, &TimedHide::HideForGood); }

// The end panels do not cover the hints' canvas wholly: a hint of a level that is over goes.
void TimedHide::HideForGood() {
    StopAllRoutines();
    if (kv::SceneObject* shown = target.Get()) shown->SetActive(false);
}

kv::Routine TimedHide::Run() {
    while (kv::FindFirst<MenuPanelManager>()) co_await kv::NextFrame{};
    if (showAfter > 0) co_await kv::WaitSeconds{showAfter};
    if (kv::SceneObject* shown = target.Get()) shown->SetActive(true);
    co_await kv::WaitSeconds{std::max(hideAfter - std::max(showAfter, 0.0f), 0.0f)};
    if (kv::SceneObject* shown = target.Get()) shown->SetActive(false);
}

}  // namespace GameCore
