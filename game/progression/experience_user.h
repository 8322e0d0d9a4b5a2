#pragma once
// ExperienceUser: a ship's level and the experience gathered within it. Every gain raises OnExpGained;
// a gain that meets the current level's requirement levels up once, drops the surplus and raises
// OnLevelUp with the new level. The player's and the enemies' holders derive from it.
//
// Two namespaces are called LevelSystem, as the design names them: GameCore::LevelSystem (here, in
// progression/) is the ship's experience level (1, 2, 3 ... as the ship gains experience);
// QuenlowGames::LevelSystem (level_system/) is the sequence of level scenes the player plays through.

#include "engine/core/component.h"
#include "engine/events/event.h"
#include "game/progression/level_requirement.h"

namespace GameCore::LevelSystem {

class ExperienceUser : public kv::Component {
    KV_COMPONENT(ExperienceUser)
public:
    template <class S>
    static void Describe(S& s) {
        s.Field("startingLevel", &ExperienceUser::startingLevel);
        s.Field("levelRequirement", &ExperienceUser::levelRequirement);
    }

    ~ExperienceUser() override = default;

    /// Counted from 1; 0 until a holder sets it at creation.
    int Level() const { return currentLevel; }
    /// The authored level the ship starts at (an enemy's level for good).
    int StartingLevel() const { return startingLevel; }
    int Experience() const { return _experience; }
    void SetExperience(int value) { _experience = value; }

    /// Adds experience, raises OnExpGained, then levels up at most once. Throws std::logic_error (after
    /// OnExpGained) when there is no levelRequirement, std::out_of_range for a level below 1.
    virtual void Gain(int amount);

    /// Raised inside Gain with the new level, the experience already at 0.
    kv::Event<int> OnLevelUp;
    /// Raised inside Gain with the experience already raised and the level not yet changed.
    kv::Event<> OnExpGained;

protected:
    virtual void LevelUp();

    int startingLevel = 1;
    kv::Ref<LevelRequirement> levelRequirement;
    int currentLevel = 0;

private:
    bool CheckLevelUp() const;

    int _experience = 0;
};

}  // namespace GameCore::LevelSystem
