#include "engine/ui/joystick.h"

#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace kv {

void Joystick::Describe(Schema<Joystick>& s) {
    s.Field("handleRange", &Joystick::handleRange);
    s.Field("deadZone", &Joystick::deadZone);
}

float Joystick::RangePixels() const {
    const UiRect* rect = Owner().GetComponent<UiRect>();
    const Canvas* canvas = rect ? rect->GetCanvas() : Owner().GetComponentInParent<Canvas>();
    const float pixels = handleRange * (canvas ? canvas->ScaleFactor() : 1.0f);
    return pixels > 1.0f ? pixels : 1.0f;
}

bool Joystick::InArea(Vec2 p) const {
    const UiRect* rect = Owner().GetComponent<UiRect>();
    return rect ? rect->GetScreenRect().Contains(p) : true;
}

void Joystick::OnCreate() {
    const UiRect* rect = Owner().GetComponent<UiRect>();
    center_ = rect ? rect->GetScreenRect().Center() : Viewport::CurrentScreenSize() * 0.5f;
    handle_ = center_;
}

// A hidden stick must not go on steering.
void Joystick::OnDisable() { Release(); }

void Joystick::OnUpdate() {
    const InputSystem& in = Input::System();
    // Only its own finger moves it; lifting (or lifting and pressing again within one frame) lets go.
    if (held_) {
        const Touch* mine = in.FindTouch(finger_);
        if (!mine || mine->released || mine->pressed) Release();
    }
    if (!held_) {
        for (const Touch& t : in.Touches()) {
            if (!t.pressed || !t.held) continue;
            // Buttons keep their touches: a press on the skill button does not grab the stick.
            if (InArea(t.position) && !UiSystem::ButtonAt(t.position)) {
                held_ = true;
                finger_ = t.id;
                center_ = t.position;
                break;
            }
        }
    }
    if (held_) Track(in.FindTouch(finger_)->position);
}

void Joystick::Track(Vec2 p) {
    const float range = RangePixels();
    const Vec2 offset = Vec2::ClampLength(p - center_, range);
    handle_ = center_ + offset;
    // Judged in pixels, so that a drag of exactly the dead zone reads as inside it.
    if (offset.Length() <= deadZone * range) {
        value_ = Vec2::Zero();
        return;
    }
    const Vec2 v = offset / range;
    value_ = {Mathf::Clamp(v.x, -1.0f, 1.0f), Mathf::Clamp(v.y, -1.0f, 1.0f)};
}

void Joystick::Release() {
    held_ = false;
    handle_ = center_;
    value_ = Vec2::Zero();
}

}  // namespace kv
