#include "game/player/player_input_handler.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/math/mathf.h"
#include "engine/ui/ui_system.h"
#include "game/game_flow/menu_panel_manager.h"
#include "game/game_flow/pause_menu.h"

void PlayerInputHandler::Describe(kv::Schema<PlayerInputHandler>& s) {
    s.Field("catchTime", &PlayerInputHandler::catchTime);
}

void PlayerInputHandler::OnCreate() {
    joystick = kv::FindFirst<kv::Joystick>();
    if (!joystick) kv::Log::Warning(DebugName() + ": no joystick in the scene; the ship will not steer");
}

// A pause and its resume fall at one game time: the two presses would read as a double tap.
void PlayerInputHandler::OnEnable() { GameCore::PauseMenu::OnResumed.Subscribe(this, &PlayerInputHandler::ForgetClick); }

void PlayerInputHandler::OnDisable() { GameCore::PauseMenu::OnResumed.Unsubscribe(this, &PlayerInputHandler::ForgetClick); }

void PlayerInputHandler::OnUpdate() {
    HandleInput();
    HandleDoubleClick();
}

void PlayerInputHandler::HandleInput() {
    const kv::Joystick* stick = joystick.Get();
    vertical = stick ? stick->Vertical() : 0.0f;
    horizontal = stick ? stick->Horizontal() : 0.0f;
    direction = stick ? stick->Direction() : kv::Vec2::Zero();

    const float dt = kv::Time::DeltaTime();
    if (kv::Input::GetPointer() && curveEvaluator <= 1) {
        // The ramp moves one unit per second either way: a 0.02 s frame adds 0.02, so a full climb
        // takes one second.
        curveEvaluator += dt;
        speeding = true;
    } else if (!kv::Input::AnyKey() && curveEvaluator >= 0) {
        speeding = false;
        curveEvaluator -= dt;
    }
    // Another key or button held without the pointer leaves the ramp where it is.
    curveEvaluator = kv::Mathf::Clamp01(curveEvaluator);
}

void PlayerInputHandler::HandleDoubleClick() {
    const bool forgetting = forgetting_;
    forgetting_ = false;
    if (!kv::Input::GetPointerDown() || forgetting || !PressIsOnTheSea()) return;
    const double now = kv::Time::GameTime();
    if (firstClick) {
        if (now - lastClickTime < static_cast<double>(catchTime)) {
            OnDoubleClicked.Raise();
            firstClick = false;
        }
        // A later press stays armed: it is the first of a new pair.
    } else {
        firstClick = true;
    }
    lastClickTime = now;
}

// The game's clock stands still under the pause panel and the start menu, so every two presses there
// would fall within the window: toggling the settings used up the skill.
bool PlayerInputHandler::PressIsOnTheSea() const {
    if (const auto* pause = kv::FindFirst<GameCore::PauseMenu>(); pause && pause->IsPaused()) return false;
    const auto* menu = kv::FindFirst<GameCore::MenuPanelManager>();
    return !menu || menu->StartsTheLevel(kv::UiSystem::PressedOnThisFrame());
}
