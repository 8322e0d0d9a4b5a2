#pragma once
// BrowserHaptics: the web build's haptics backend: a phone's vibration (navigator.vibrate) through the
// page, shorter for the lighter kinds. Does nothing where the browser has no vibration, and on the desktop.

#include "engine/services/haptics.h"

namespace kv {

class BrowserHaptics : public HapticsBackend {
public:
    void Play(HapticKind kind) override;
    /// How long the phone vibrates for a haptic of this kind.
    static int MillisecondsFor(HapticKind kind);
};

}  // namespace kv
