#pragma once
// Joystick: the floating on-screen stick. It centres where a finger goes down on its rect (usually the
// whole screen, buttons excepted), follows that finger alone with its handle until it lifts, and gives the handle's offset from the
// centre as horizontal and vertical values. The interface draws it from CenterScreen and HandleScreen.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/vec2.h"

namespace kv {

class Joystick : public Component {
    KV_COMPONENT(Joystick)
public:
    /// Reads the pointer ahead of the game's updates, so that they see this frame's stick.
    static constexpr int ExecutionOrder = -1000;
    static void Describe(Schema<Joystick>& s);

    /// How far the handle goes from the centre, in interface units (scaled with the canvas to pixels).
    float handleRange = 100;
    /// A deflection of at most this fraction of the range reads as 0 on both axes.
    float deadZone = 0.1f;

    /// In [-1, 1]; 0 while released and inside the dead zone.
    float Horizontal() const { return value_.x; }
    float Vertical() const { return value_.y; }
    /// (Horizontal, Vertical): at most 1 long.
    Vec2 Direction() const { return value_; }
    bool IsHeld() const { return held_; }
    /// Screen pixels from the bottom-left corner. Once released, the centre stays where the stick was
    /// last held (the rect's centre before the first touch) and the handle sits on it.
    Vec2 CenterScreen() const { return center_; }
    Vec2 HandleScreen() const { return handle_; }
    /// handleRange in screen pixels for the current screen (at least one pixel).
    float RangePixels() const;

    void OnCreate() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    bool InArea(Vec2 screenPoint) const;
    void Track(Vec2 screenPoint);
    void Release();

    Vec2 center_{};
    Vec2 handle_{};
    Vec2 value_{};
    bool held_ = false;
    int64_t finger_ = 0;  // the touch that holds the stick
};

}  // namespace kv
