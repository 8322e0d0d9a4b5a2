#pragma once
// --trace-input: a JSON line for every press and release of the primary pointer, then one for each
// finger that went down or up (several at once on a touch screen), in framebuffer pixels from the
// bottom-left, as the game sees them, with the frame's size (a page may change it with its render scale).

#include <cstdio>

#include "engine/core/time.h"
#include "engine/input/input_system.h"

namespace Frames {

inline void TraceInput(const kv::InputSystem& input, kv::Vec2 frameSize) {
    const int w = static_cast<int>(frameSize.x), h = static_cast<int>(frameSize.y);
    if (const char* phase = input.PointerPressedThisFrame() ? "down" : input.PointerReleasedThisFrame() ? "up" : nullptr) {
        const kv::Vec2 at = input.PointerPosition();
        std::printf("{\"event\":\"pointer\",\"phase\":\"%s\",\"x\":%.1f,\"y\":%.1f,\"width\":%d,\"height\":%d,"
                    "\"timeScale\":%.2f}\n", phase, at.x, at.y, w, h, kv::Time::TimeScale());
    }
    int held = 0;
    for (const kv::Touch& t : input.Touches()) held += t.held;
    for (const kv::Touch& t : input.Touches()) {
        for (const char* phase : {t.pressed ? "down" : nullptr, t.released ? "up" : nullptr}) {
            if (!phase) continue;
            std::printf("{\"event\":\"touch\",\"id\":%lld,\"phase\":\"%s\",\"x\":%.1f,\"y\":%.1f,\"width\":%d,"
                        "\"height\":%d,\"held\":%d}\n", static_cast<long long>(t.id), phase, t.position.x, t.position.y,
                        w, h, held);
        }
    }
    std::fflush(stdout);
}

}  // namespace Frames
