#pragma once
// --trace-input: a JSON line for every press and release of the finger, in framebuffer pixels from the
// bottom-left, as the game sees them.

#include <cstdio>

#include "engine/core/time.h"
#include "engine/input/input_system.h"

namespace Frames {

inline void TraceInput(const kv::InputSystem& input) {
    const char* phase = input.PointerPressedThisFrame() ? "down" : input.PointerReleasedThisFrame() ? "up" : nullptr;
    if (!phase) return;
    const kv::Vec2 at = input.PointerPosition();
    std::printf("{\"event\":\"pointer\",\"phase\":\"%s\",\"x\":%.1f,\"y\":%.1f,\"timeScale\":%.2f}\n", phase, at.x, at.y,
                kv::Time::TimeScale());
    std::fflush(stdout);
}

}  // namespace Frames
