/*
 * Passes a haptic request on to kv::Haptics, reading the switch at each call, so a change applies
 * from the next haptic.
 */
#include "game/feedback/haptic_manager.h"
#include "engine/core/placement.h"

void HapticManager::Haptic(kv::HapticKind kind) {
    if (hapticEnabled) kv::Haptics::Play(kind);
}
