/*
 * Links the player's level-up event to a particle system; if either one is missing, nothing plays.
 */
#pragma once
// LevelUpParticleController: a burst of particles on the ship at every level-up.

#include "engine/core/component.h"
#include "engine/render/particle_system.h"
#include "game/progression/player_experience_user.h"

class LevelUpParticleController : public kv::Component {
    KV_COMPONENT(LevelUpParticleController)
public:
    static void Describe(kv::Schema<LevelUpParticleController>& s) {
        s.Field("particle", &LevelUpParticleController::particle);
    }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnLevelUp(int level);

    kv::Ref<kv::ParticleSystem> particle;
    // Not a field of the data file: OnCreate finds it, and must run before OnEnable for the
    // subscription to be made.
    kv::Ref<PlayerExperienceUser> _playerExperienceUser;
};
