#pragma once
// EnemyExperienceUser: fixes an enemy's level at its authored startingLevel; nothing feeds it experience.

#include "game/progression/experience_user.h"

namespace GameCore::LevelSystem {

class EnemyExperienceUser : public ExperienceUser {
    KV_COMPONENT(EnemyExperienceUser)
public:
    static void Describe(kv::Schema<EnemyExperienceUser>& s) { ExperienceUser::Describe(s); }

    void OnCreate() override { currentLevel = startingLevel; }
};

}  // namespace GameCore::LevelSystem
