#pragma once
// PlayerExperienceUser: the player's level and experience, which live on from scene to scene only in the
// save record: read from it at creation, written back after every gain and level-up.

#include "game/progression/experience_user.h"

class PlayerExperienceUser : public GameCore::LevelSystem::ExperienceUser {
    KV_COMPONENT(PlayerExperienceUser)
public:
    static void Describe(kv::Schema<PlayerExperienceUser>& s);

    GameCore::LevelSystem::LevelRequirement* GetLevelRequirement() const { return levelRequirement.Get(); }

    /// Takes playerLevel and playerExp from the record; a saved level below 1 is taken as 1, with a
    /// warning (the record itself is left as it is until the next level-up).
    void OnCreate() override;

    /// The base gain, then playerExp = the experience (0 after a level-up).
    void Gain(int amount) override;

protected:
    /// Raises OnLevelUp while the record still holds the old level and experience, then writes the level.
    void LevelUp() override;
};
