#pragma once
// The player's touches as the ship's movement reads them: the joystick's steering pair, a throttle ramp
// that climbs while the screen is held and falls after release, and a double tap for the skills.

#include "engine/core/component.h"
#include "engine/events/event.h"
#include "engine/ui/joystick.h"
#include "engine/math/vec2.h"

class PlayerInputHandler : public kv::Component {
    KV_COMPONENT(PlayerInputHandler)
public:
    static void Describe(kv::Schema<PlayerInputHandler>& s);

    /// The double-tap window, seconds of game time: a second press strictly sooner raises OnDoubleClicked.
    float catchTime = 0.25f;

    /// Throttle ramp position in [0, 1], where the speed curves are evaluated.
    float CurveEvaluator() const { return curveEvaluator; }
    void SetCurveEvaluator(float value) { curveEvaluator = value; }
    float Vertical() const { return vertical; }
    void SetVertical(float value) { vertical = value; }
    float Horizontal() const { return horizontal; }
    void SetHorizontal(float value) { horizontal = value; }
    /// (Horizontal, Vertical) of this frame.
    kv::Vec2 Direction() const { return direction; }
    void SetDirection(kv::Vec2 value) { direction = value; }
    /// True while the ramp climbs (screen held), false while it falls.
    bool Speeding() const { return speeding; }
    void SetSpeeding(bool value) { speeding = value; }

    kv::Event<> OnDoubleClicked;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    /// Forgets a first tap waiting for its second, and this frame's press (the game was paused in between:
    /// the press that resumed is no tap on the sea).
    void ForgetClick() {
        firstClick = false;
        forgetting_ = true;
    }

private:
    void HandleInput();
    void HandleDoubleClick();
    /// False for a press while paused, or on the start menu's gear or the settings opened over it.
    bool PressIsOnTheSea() const;

    kv::Ref<kv::Joystick> joystick;
    float curveEvaluator = 0;
    float vertical = 0;
    float horizontal = 0;
    kv::Vec2 direction{};
    bool speeding = false;
    // The engine's clock is a double; a float would misjudge gaps of exactly catchTime late in a session.
    double lastClickTime = 0;
    bool firstClick = false;
    bool forgetting_ = false;
};
