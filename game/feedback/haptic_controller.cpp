/*
 * Plays one light haptic through HapticManager for each raise of the onShot event asset while this
 * component is enabled; without an asset it stays silent.
 */
#include "game/feedback/haptic_controller.h"
#include "engine/core/placement.h"

#include "game/feedback/haptic_manager.h"

void HapticController::OnEnable() {
    if (onShot) onShot->AddListener(this, &HapticController::Haptic);
}

void HapticController::OnDisable() {
    if (onShot) onShot->RemoveListener(this, &HapticController::Haptic);
}

void HapticController::Haptic(kv::Vec3) { HapticManager::Haptic(kv::HapticKind::LightImpact); }
