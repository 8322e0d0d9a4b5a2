#pragma once
// LevelRequirement: how much experience each ship level needs. Entry i is what a ship of level i + 1
// must reach to advance; n entries give n levels, so the last entry never gates a level-up.

#include <vector>

#include "engine/core/data_asset.h"

namespace GameCore::LevelSystem {

/// Tags a list of per-level requirements for the authoring tool; it carries no data and no behaviour.
struct LevelNecessityList {};

class LevelRequirement : public kv::DataAsset {
    KV_DATA_ASSET(LevelRequirement)
public:
    static constexpr const char* MenuPath = "Korvessa/Level System/Level Requirement";
    /// The marker of experienceRequired.
    using ExperienceRequiredMarker = LevelNecessityList;

    static void Describe(kv::Schema<LevelRequirement>& s) {
        s.Field("experienceRequired", &LevelRequirement::experienceRequired);
    }

    const std::vector<int>& ExperienceRequired() const { return experienceRequired; }

private:
    friend struct LevelRequirementAuthoring;  // the authoring aid's only way in; the game never adds

    /// Appends 100 to an empty list, else the last entry x 1.15 in single precision, halves to even.
    void Add();

    std::vector<int> experienceRequired;
};

}  // namespace GameCore::LevelSystem
