#pragma once
// EventPump: SDL's events for one window. Every finger is a touch of its own and the left mouse button
// one more; the other mouse buttons are held as keys (InputSystem::MouseButtonKey); positions become
// framebuffer pixels from the bottom-left corner; keys are SDL key codes. The
// window's size goes to the input service too.

#include <cstdint>

namespace kv {

class Window;
class InputSystem;
class GamepadHaptics;

struct PumpResult {
    /// The window was closed (or the system asked the app to quit).
    bool quit = false;
    bool escape = false;
    /// Focus lost or minimised: a phone would be going to the background now. Once per change.
    bool backgrounded = false;
    bool foregrounded = false;
    bool resized = false;
};

class EventPump {
public:
    explicit EventPump(Window& window) : window_(window) {}
    /// Gamepads plugged in or out are passed on to it (may be null).
    void SetGamepads(GamepadHaptics* gamepads) { gamepads_ = gamepads; }
    /// Handles every pending event; pointer and keys go to `input` (null: events are only drained).
    PumpResult Pump(InputSystem* input);

private:
    Window& window_;
    GamepadHaptics* gamepads_ = nullptr;
    int fingers_ = 0;  // fingers down, so that going to the background can lift them
    bool mouseDown_ = false;
    unsigned otherButtons_ = 0;  // mouse buttons other than the left held, by SDL's number
    bool background_ = false;
};

}  // namespace kv
