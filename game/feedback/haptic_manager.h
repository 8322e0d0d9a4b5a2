#pragma once
// HapticManager: the game-wide haptics switch in front of the platform's haptics service.

#include "engine/services/haptics.h"

class HapticManager {
public:
    /// Plays one haptic of `kind` while hapticEnabled is true; nothing otherwise.
    static void Haptic(kv::HapticKind kind);

    static inline bool hapticEnabled = true;

    static void ResetForTests() { hapticEnabled = true; }
};
