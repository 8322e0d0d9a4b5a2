#pragma once
// GamepadHaptics: the desktop haptics backend. Every connected gamepad rumbles for a haptic, stronger and
// longer for the heavier kinds. Needs SDL's gamepad subsystem, which a Window starts.

#include <map>

#include "engine/services/haptics.h"

namespace kv {

class GamepadHaptics : public HapticsBackend {
public:
    /// Opens the gamepads connected now; later ones arrive through the event pump.
    GamepadHaptics();
    ~GamepadHaptics() override;
    GamepadHaptics(const GamepadHaptics&) = delete;
    GamepadHaptics& operator=(const GamepadHaptics&) = delete;

    void Play(HapticKind kind) override;
    void OnDeviceAdded(int deviceIndex);
    void OnDeviceRemoved(int instanceId);
    int Connected() const { return static_cast<int>(pads_.size()); }

    struct Rumble {
        float low, high;
        int milliseconds;
    };
    static Rumble RumbleFor(HapticKind kind);

private:
    std::map<int, void*> pads_;  // joystick instance id -> SDL_GameController
};

}  // namespace kv
