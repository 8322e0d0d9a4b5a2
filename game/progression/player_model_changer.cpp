/*
 * Switches between two model objects by comparing the player's level with changeLevel. OnStart
 * passes the present level to the same handler that the level-up event calls, so both paths follow
 * one rule.
 */
#include "game/progression/player_model_changer.h"

#include <stdexcept>

#include "engine/core/scene_object.h"
#include "game/progression/player_experience_user.h"

void PlayerModelChanger::Describe(kv::Schema<PlayerModelChanger>& s) {
    s.Field("sandalModel", &PlayerModelChanger::sandalModel);
    s.Field("shipModel", &PlayerModelChanger::shipModel);
    s.Field("changeLevel", &PlayerModelChanger::changeLevel);
}

// Defined here because the header only forward-declares the types that the references point to.
PlayerModelChanger::PlayerModelChanger() = default;
PlayerModelChanger::~PlayerModelChanger() = default;

void PlayerModelChanger::OnCreate() { _experienceUser = Owner().GetComponent<PlayerExperienceUser>(); }

void PlayerModelChanger::OnEnable() {
    if (PlayerExperienceUser* user = _experienceUser.Get()) {
        user->OnLevelUp.Subscribe(this, &PlayerModelChanger::OnLevelUp);
    }
}

void PlayerModelChanger::OnDisable() {
    if (PlayerExperienceUser* user = _experienceUser.Get()) {
        user->OnLevelUp.Unsubscribe(this, &PlayerModelChanger::OnLevelUp);
    }
}

void PlayerModelChanger::OnStart() {
    const PlayerExperienceUser* user = _experienceUser.Get();
    if (!user) throw std::logic_error(DebugName() + " needs a PlayerExperienceUser on its object");
    OnLevelUp(user->Level());
}

void PlayerModelChanger::OnLevelUp(int level) {
    kv::SceneObject* sandal = sandalModel.Get();
    kv::SceneObject* ship = shipModel.Get();
    if (!sandal) throw std::logic_error(DebugName() + " has no sandalModel");
    if (!ship) throw std::logic_error(DebugName() + " has no shipModel");
    // The two conditions are opposites, so one model goes on as the other goes off: with
    // changeLevel at 3, level 2 shows sandalModel and level 3 shows shipModel.
    sandal->SetActive(level < changeLevel);
    ship->SetActive(level >= changeLevel);
}
