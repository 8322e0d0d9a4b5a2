/*
 * Keeps the connected game controllers open and rumbles all of them for a haptic. Controllers
 * enter through OnDeviceAdded, from the constructor's scan or a later event, and pads_ owns each
 * handle until its removal or the destructor closes it.
 */
#include "engine/platform/gamepad_haptics.h"

#include <SDL2/SDL.h>

namespace kv {

GamepadHaptics::GamepadHaptics() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) OnDeviceAdded(i);
}

GamepadHaptics::~GamepadHaptics() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
}

void GamepadHaptics::OnDeviceAdded(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) return;
    // Device indices shift as gamepads come and go; the instance id stays with the connection and
    // is what a removal reports, so it is the key.
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (pads_.count(id)) {
        SDL_GameControllerClose(pad);  // already open: opening again only added a reference
        return;
    }
    pads_[id] = pad;
}

void GamepadHaptics::OnDeviceRemoved(int instanceId) {
    auto it = pads_.find(instanceId);
    if (it == pads_.end()) return;
    SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
    pads_.erase(it);
}

GamepadHaptics::Rumble GamepadHaptics::RumbleFor(HapticKind kind) {
    switch (kind) {
        case HapticKind::Selection: return {0.1f, 0.2f, 20};
        case HapticKind::LightImpact: return {0.25f, 0.35f, 40};
        case HapticKind::MediumImpact: return {0.5f, 0.5f, 60};
        case HapticKind::HeavyImpact: return {0.9f, 0.8f, 90};
        case HapticKind::Success: return {0.3f, 0.5f, 120};
        case HapticKind::Warning: return {0.6f, 0.4f, 150};
        case HapticKind::Failure: return {0.85f, 0.6f, 220};
    }
    // Reached only by a value outside the listed kinds, which then feels like a light impact.
    return {0.25f, 0.35f, 40};
}

void GamepadHaptics::Play(HapticKind kind) {
    const Rumble r = RumbleFor(kind);
    for (auto& [id, pad] : pads_) {
        // Strengths from 0 to 1 are stretched over SDL's 16-bit range: 0.5 becomes 32767.
        SDL_GameControllerRumble(static_cast<SDL_GameController*>(pad), static_cast<Uint16>(r.low * 0xFFFF),
                                 static_cast<Uint16>(r.high * 0xFFFF), static_cast<Uint32>(r.milliseconds));
    }
}

}  // namespace kv
