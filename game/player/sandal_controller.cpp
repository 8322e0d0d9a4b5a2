/*
 * Turns PlayerMovement's latest MoveAmount into the animator's idle flag and playback rate.
 */
#include "game/player/sandal_controller.h"

#include "engine/math/mathf.h"

void SandalController::Describe(kv::Schema<SandalController>& s) {
    s.Field("animator", &SandalController::animator);
    s.Field("animationSpeed", &SandalController::animationSpeed);
    s.Field("playerMovement", &SandalController::playerMovement);
}

void SandalController::OnUpdate() {
    if (!animator || !playerMovement) return;
    moveAmount = kv::Mathf::Clamp01(playerMovement->MoveAmount());
    animator->SetBool(isIdle, moveAmount == 0);
    // With animationSpeed 2, a move of 0.1 plays at rate 2; standing still restores rate 1.
    animator->speed = moveAmount > 0 ? moveAmount * 10 * animationSpeed : 1;
}
