// The requirement table's authoring aid and the authored table itself.

#include "game/progression/level_requirement.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/asset_database.h"
#include "game/game_session.h"
#include "game/progression/register.h"
#include "tests/game/progression/progression_test_support.h"

namespace GameCore::LevelSystem {

struct LevelRequirementAuthoring {
    static void Add(LevelRequirement& r) { r.Add(); }
};

namespace test {
namespace {

// Each entry after the first is the one before it times 1.15, rounded: 100 gives 115, 115 gives
// 132.25 and so 132, and 132 gives 151.8 and so 152. The rounded value feeds the next step, so a
// change in rounding carries down the list.
const std::vector<int> kTenLevels = {100, 115, 132, 152, 175, 201, 231, 266, 306, 352};

TEST(LevelRequirementAdd, FromAnEmptyListGivesTheGentleCurve) {
    LevelRequirement r;
    for (int i = 0; i < 10; ++i) LevelRequirementAuthoring::Add(r);
    EXPECT_EQ(r.ExperienceRequired(), kTenLevels);
}

TEST(LevelRequirementAdd, MultipliesInSinglePrecisionAndRoundsHalvesToEven) {
    struct Case {
        int last, next;
        const char* why;
    };
    const Case cases[] = {
        {50, 58, "50 x 1.15f is exactly 57.5 in floats (a double product lies below it and gives 57)"},
        {30, 34, "34.5 goes to the even 34, not up to 35"},
        {150, 172, "172.5 goes to the even 172, not up to 173"},
        {10, 12, "11.5 goes to the even 12"},
        {132, 152, "151.8 rounds to nearest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The leading 7 shows that Add works from the last entry and leaves the earlier one as it
        // was.
        auto r = MakeRequirement({7, c.last});
        LevelRequirementAuthoring::Add(*r);
        EXPECT_EQ(r->ExperienceRequired(), (std::vector<int>{7, c.last, c.next}));
    }
}

// The asset is compared with the same list as the Add test above, so changing the curve means
// changing the asset and Add together.
TEST(LevelRequirementAsset, AuthoredTableIsTheAidsTenLevels) {
    RegisterProgressionTypes();
    kv::AssetDatabase db(GameSession::DefaultAssetsFolder());
    const auto& r = db.Load<LevelRequirement>("data/progression/LevelRequirement.asset.json");
    EXPECT_EQ(r.ExperienceRequired(), kTenLevels);
}

}  // namespace
}  // namespace test
}  // namespace GameCore::LevelSystem
