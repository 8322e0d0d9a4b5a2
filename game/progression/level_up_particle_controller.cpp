/*
 * Replays an authored particle effect whenever the player levels up. The PlayerExperienceUser
 * comes from the component's own object at creation; without one, enabling and disabling do
 * nothing.
 */
#include "game/progression/level_up_particle_controller.h"
#include "engine/core/placement.h"

#include "engine/core/scene_object.h"

void LevelUpParticleController::OnCreate() { _playerExperienceUser = Owner().GetComponent<PlayerExperienceUser>(); }

void LevelUpParticleController::OnEnable() {
    if (_playerExperienceUser) _playerExperienceUser->OnLevelUp.Subscribe(this, &LevelUpParticleController::OnLevelUp);
}

void LevelUpParticleController::OnDisable() {
    if (_playerExperienceUser) _playerExperienceUser->OnLevelUp.Unsubscribe(this, &LevelUpParticleController::OnLevelUp);
}

void LevelUpParticleController::OnLevelUp(int) {
    if (particle) particle->Play();
}
