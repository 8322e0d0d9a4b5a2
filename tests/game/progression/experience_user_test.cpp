// The experience holders: one level-up at most per gain, the surplus lost, the top level set by the
// table's length; the player's holder keeps its level and experience in the save record.

#include "game/progression/experience_user.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/progression/enemy_experience_user.h"
#include "game/progression/player_experience_user.h"
#include "tests/game/progression/progression_test_support.h"
#include "tests/support/test_world.h"

namespace GameCore::LevelSystem::test {
namespace {

// The base class resets the save record before and after each test, and world is torn down before
// the second reset because members go before the base destructor runs. The player's holder reads
// the record while it is being created, so a test calls Record first and SpawnPlayer second.
class ExperienceTest : public SaveRecordTest {
protected:
    /// A player ship whose holder is created from the record as it stands.
    PlayerExperienceUser& SpawnPlayer(LevelRequirement* requirement, int startingLevel = 1) {
        // The fields are authored on a detached template before Spawn, so the spawned holder
        // starts with them already set. The returned reference belongs to the spawned object, not
        // to the template, which is destroyed when this function returns.
        auto tmpl = kv::SceneObject::CreateDetached("Player Ship");
        auto& user = tmpl->AddComponent<PlayerExperienceUser>();
        Author(user, "levelRequirement", kv::Ref<LevelRequirement>(requirement));
        Author(user, "startingLevel", startingLevel);
        return *world.runtime.Spawn(*tmpl).GetComponent<PlayerExperienceUser>();
    }
    // An enemy takes its level from startingLevel and begins with 0 experience whatever the record
    // says, so a test that needs more calls SetExperience afterwards.
    EnemyExperienceUser& SpawnEnemy(LevelRequirement* requirement, int startingLevel) {
        auto tmpl = kv::SceneObject::CreateDetached("Enemy Ship");
        auto& user = tmpl->AddComponent<EnemyExperienceUser>();
        Author(user, "levelRequirement", kv::Ref<LevelRequirement>(requirement));
        Author(user, "startingLevel", startingLevel);
        return *world.runtime.Spawn(*tmpl).GetComponent<EnemyExperienceUser>();
    }

    kv::test::TestWorld world;
};

// level and exp are the state before the gain, and the want fields the state after it.
struct GainCase {
    const char* what;
    std::vector<int> table;
    int level, exp, gain;
    int wantLevel, wantExp;
    std::vector<int> wantLevelUps;  // the levels OnLevelUp announced
};

// Level L is gated by entry L - 1 of the table. In the first row 90 + 20 = 110 meets the 100 of
// level 1, so the level becomes 2 and the experience 0, not 10. In the third row level 3 equals
// the table's length, so its entry 132 is not applied and the experience simply adds up to 50 +
// 1000 = 1050.
const GainCase kGainCases[] = {
    {"the surplus is lost", {100, 115, 132}, 1, 90, 20, 2, 0, {2}},
    {"one level-up per gain, however large", {100, 115, 132}, 2, 0, 500, 3, 0, {3}},
    {"the top level is the table's length", {100, 115, 132}, 3, 50, 1000, 3, 1050, {}},
    {"reaching the requirement exactly levels up", {100, 115, 132}, 1, 0, 100, 2, 0, {2}},
    {"one short of it does not", {100, 115, 132}, 1, 0, 99, 1, 99, {}},
    {"level 2 is gated by the second entry", {100, 115, 132}, 2, 110, 4, 2, 114, {}},
    {"and passes it", {100, 115, 132}, 2, 114, 1, 3, 0, {3}},
    {"a gain of 0 levels up when the experience already meets it", {100, 115, 132}, 1, 100, 0, 2, 0, {2}},
    {"a gain of 0 below the requirement changes nothing", {100, 115, 132}, 1, 40, 0, 1, 40, {}},
    {"an empty table never levels up", {}, 1, 0, 100000, 1, 100000, {}},
    {"a single entry gives a single level", {100}, 1, 0, 500, 1, 500, {}},
    // A saved record may hold any 32-bit value; play never wraps it round.
    {"experience at the int maximum stays there", {100}, 1, std::numeric_limits<int>::max() - 10, 40, 1,
     std::numeric_limits<int>::max(), {}},
};

TEST_F(ExperienceTest, GainFollowsTheTableForBothHolders) {
    for (const GainCase& c : kGainCases) {
        for (bool player : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (player ? " (player)" : " (enemy)"));
            auto requirement = MakeRequirement(c.table);
            // Comes before the spawn because the player's holder is created from it. In an enemy's
            // pass it gives the record known values to compare with after the gain.
            Record(c.level, c.exp);
            ExperienceUser* user = nullptr;
            if (player) {
                user = &SpawnPlayer(requirement.get());
            } else {
                user = &SpawnEnemy(requirement.get(), c.level);
                user->SetExperience(c.exp);
            }
            ASSERT_EQ(user->Level(), c.level);
            ASSERT_EQ(user->Experience(), c.exp);

            int gained = 0;
            std::vector<int> levelUps;
            user->OnExpGained.Subscribe([&] { ++gained; });
            user->OnLevelUp.Subscribe([&](int level) { levelUps.push_back(level); });
            user->Gain(c.gain);

            // The gain is announced once in each row, even for a gain of 0 and at the top level.
            EXPECT_EQ(gained, 1);
            EXPECT_EQ(levelUps, c.wantLevelUps);
            EXPECT_EQ(user->Level(), c.wantLevel);
            EXPECT_EQ(user->Experience(), c.wantExp);
            if (player) {
                EXPECT_EQ(Saved().playerLevel, c.wantLevel);
                EXPECT_EQ(Saved().playerExp, c.wantExp);
            } else {
                EXPECT_EQ(Saved().playerLevel, c.level) << "an enemy's gain leaves the record alone";
                EXPECT_EQ(Saved().playerExp, c.exp);
            }
            // The world outlives this pass of the loop but requirement does not, so the holder is
            // removed before the table it refers to goes away.
            world.runtime.DestroyNow(user->Owner());
        }
    }
}

// The first gain meets 100 and the second 115, and each sets the experience back to 0. The
// remaining three add up at level 3: 3 x 200 = 600.
TEST_F(ExperienceTest, RepeatedGainsClimbOneLevelAtATimeToTheTop) {
    auto requirement = MakeRequirement({100, 115, 132});
    Record(1, 0);
    PlayerExperienceUser& player = SpawnPlayer(requirement.get());
    std::vector<int> levelUps;
    player.OnLevelUp.Subscribe([&](int level) { levelUps.push_back(level); });
    for (int i = 0; i < 5; ++i) player.Gain(200);
    EXPECT_EQ(levelUps, (std::vector<int>{2, 3}));
    EXPECT_EQ(player.Level(), 3);
    EXPECT_EQ(player.Experience(), 600) << "experience grows without bound at the top";
}

// What each listener sees, in the order they are called within one gain.
struct Seen {
    // OnLevelUp is stored together with the level it passed, so a wrong argument shows up as a
    // differing string.
    std::string event;
    int level, exp, savedLevel, savedExp;
    bool operator==(const Seen&) const = default;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Seen.
void PrintTo(const Seen& s, std::ostream* os) {
    *os << s.event << " level " << s.level << " exp " << s.exp << " saved " << s.savedLevel << "/" << s.savedExp;
}

// The order within a gain is: add the experience, raise OnExpGained, change level and experience,
// raise OnLevelUp, write the record. With 90 + 20 the first listener sees 110 at level 1, the
// second sees level 2 with 0, and both still find 1/90 saved; 2/0 is there once Gain returns.
TEST_F(ExperienceTest, ListenersSeeTheRecordBroughtUpToDateOnlyAfterTheirEvents) {
    auto requirement = MakeRequirement({100, 115, 132});
    Record(1, 90);
    PlayerExperienceUser& player = SpawnPlayer(requirement.get());
    std::vector<Seen> seen;
    auto note = [&](const char* event) {
        seen.push_back({event, player.Level(), player.Experience(), Saved().playerLevel, Saved().playerExp});
    };
    player.OnExpGained.Subscribe([&] { note("OnExpGained"); });
    player.OnLevelUp.Subscribe([&](int level) { note(("OnLevelUp(" + std::to_string(level) + ")").c_str()); });

    ExperienceUser& holder = player;  // as a collected box calls it: through the base
    holder.Gain(20);
    EXPECT_EQ(seen, (std::vector<Seen>{
                        {"OnExpGained", 1, 110, 1, 90},
                        {"OnLevelUp(2)", 2, 0, 1, 90},
                    }));
    EXPECT_EQ(Saved().playerLevel, 2);
    EXPECT_EQ(Saved().playerExp, 0);

    seen.clear();
    holder.Gain(15);
    EXPECT_EQ(seen, (std::vector<Seen>{{"OnExpGained", 2, 15, 2, 0}}));
    EXPECT_EQ(Saved().playerExp, 15);
}

// The record holds level 4 while the two starting levels are 2 and 3, so a level taken from the
// wrong source would fail.
TEST_F(ExperienceTest, PlayerStartsFromTheRecordAndEnemyFromItsStartingLevel) {
    auto requirement = MakeRequirement({100, 115, 132, 152, 175});
    Record(4, 60);
    PlayerExperienceUser& player = SpawnPlayer(requirement.get(), /*startingLevel=*/2);
    EXPECT_EQ(player.Level(), 4) << "the player ignores startingLevel";
    EXPECT_EQ(player.Experience(), 60);
    EXPECT_EQ(player.GetLevelRequirement(), requirement.get());

    EnemyExperienceUser& enemy = SpawnEnemy(requirement.get(), 3);
    EXPECT_EQ(enemy.Level(), 3);
    EXPECT_EQ(enemy.Experience(), 0);
}

TEST_F(ExperienceTest, SavedLevelBelowOneIsTakenAsOneWithAWarning) {
    for (int saved : {0, -3}) {
        SCOPED_TRACE(saved);
        // The world's log is shared by both passes, so it is cleared to keep the checks below to
        // this pass's messages.
        world.log.Clear();
        auto requirement = MakeRequirement({100, 115, 132});
        Record(saved, 30);
        PlayerExperienceUser& player = SpawnPlayer(requirement.get());
        EXPECT_EQ(player.Level(), 1);
        EXPECT_EQ(player.Experience(), 30);
        EXPECT_TRUE(world.log.Contains(kv::LogLevel::Warning, {"playerLevel", std::to_string(saved), "taken as 1"}));
        EXPECT_EQ(Saved().playerLevel, saved) << "the record is corrected by the next level-up, not at creation";

        player.Gain(70);  // level 1's requirement, not one before the table's start
        EXPECT_EQ(player.Level(), 2);
        EXPECT_EQ(Saved().playerLevel, 2);
        EXPECT_EQ(world.log.Count(kv::LogLevel::Error), 0u);
        world.runtime.DestroyNow(player.Owner());
    }
}

// The missing table is noticed after the experience was added and announced. The holder therefore
// keeps the 10 while the record still says 0, and a caller that catches the exception is left with
// the two out of step.
TEST_F(ExperienceTest, GainWithoutARequirementTableFailsAfterAnnouncingTheGain) {
    Record(1, 0);
    PlayerExperienceUser& player = SpawnPlayer(nullptr);
    int gained = 0;
    player.OnExpGained.Subscribe([&] { ++gained; });
    EXPECT_THROW(player.Gain(10), std::logic_error);
    EXPECT_EQ(gained, 1);
    EXPECT_EQ(player.Experience(), 10);
    EXPECT_EQ(Saved().playerExp, 0) << "the failed gain ends before the record is written";
}

// Unlike the player's saved level, an enemy's level of 0 is not raised to 1. It would lead to
// index -1, and the lookup throws instead. The gain of 500 exceeds both entries, so a lookup that
// returned either of them would have changed the level.
TEST_F(ExperienceTest, LevelBelowOneOnAnEnemyFailsTheGainInsteadOfReadingBeforeTheTable) {
    auto requirement = MakeRequirement({100, 115});
    EnemyExperienceUser& enemy = SpawnEnemy(requirement.get(), 0);
    EXPECT_THROW(enemy.Gain(500), std::out_of_range);
    EXPECT_EQ(enemy.Level(), 0);
}

}  // namespace
}  // namespace GameCore::LevelSystem::test
