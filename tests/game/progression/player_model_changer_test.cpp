// PlayerModelChanger: the small boat below the change level, the ship from it on, at start and at every
// level-up.

#include "game/progression/player_model_changer.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/progression/player_experience_user.h"
#include "tests/game/progression/progression_test_support.h"
#include "tests/support/test_world.h"

namespace GameCore::LevelSystem::test {
namespace {

// The table has eight entries of 100, so from 0 experience Gain(100) is exactly one level-up at
// any level from 1 to 7.
class ModelChangerTest : public SaveRecordTest {
protected:
    /// The player's ship with both models as children, each authored active or not; levels need 100.
    kv::SceneObject& SpawnShip(bool sandalActive, bool shipActive, int changeLevel = 3) {
        auto tmpl = kv::SceneObject::CreateDetached("Player Ship");
        auto& user = tmpl->AddComponent<PlayerExperienceUser>();
        Author(user, "levelRequirement", kv::Ref<LevelRequirement>(requirement.get()));
        auto& changer = tmpl->AddComponent<PlayerModelChanger>();
        kv::SceneObject& sandal = tmpl->CreateChild("Sandal");
        kv::SceneObject& ship = tmpl->CreateChild("Ship");
        sandal.SetActive(sandalActive);
        ship.SetActive(shipActive);
        // These refs name the template's children, while the tests look at the children of the
        // spawned copy, so the tests rely on Spawn leading the refs over to the copies.
        Author(changer, "sandalModel", kv::Ref<kv::SceneObject>(&sandal));
        Author(changer, "shipModel", kv::Ref<kv::SceneObject>(&ship));
        Author(changer, "changeLevel", changeLevel);
        return world.runtime.Spawn(*tmpl);
    }
    // Finds the child by the name given in SpawnShip, so the names have to match in both places.
    static bool SandalShown(const kv::SceneObject& s) { return s.FindChild("Sandal")->ActiveSelf(); }
    static bool ShipShown(const kv::SceneObject& s) { return s.FindChild("Ship")->ActiveSelf(); }

    // Declared before world so that it is destroyed after it; the holders spawned in world refer
    // to this table.
    std::unique_ptr<LevelRequirement> requirement = MakeRequirement(std::vector<int>(8, 100));
    kv::test::TestWorld world;
};

TEST_F(ModelChangerTest, StartShowsTheModelOfTheSavedLevel) {
    struct Case {
        int level;
        bool sandal;
    };
    // Levels 2 and 3 lie on either side of the default change level of 3, which itself already
    // shows the ship.
    for (const Case& c : {Case{1, true}, Case{2, true}, Case{3, false}, Case{6, false}}) {
        SCOPED_TRACE(c.level);
        Record(c.level, 0);
        // Authored the wrong way round, so that only the start can put them right.
        kv::SceneObject& s = SpawnShip(!c.sandal, c.sandal);
        world.Step();
        EXPECT_EQ(SandalShown(s), c.sandal);
        EXPECT_EQ(ShipShown(s), !c.sandal);
        world.runtime.DestroyNow(s);
    }
}

TEST_F(ModelChangerTest, ReachingTheChangeLevelSwapsTheModelsWithinTheGain) {
    Record(2, 0);
    kv::SceneObject& s = SpawnShip(true, false);
    world.Step();
    auto& user = *s.GetComponent<PlayerExperienceUser>();
    bool shipShownToLaterListener = false;
    // Added after the step that started the changer, so it is called behind the changer's own
    // listener and finds the swap done within the same gain.
    user.OnLevelUp.Subscribe([&](int) { shipShownToLaterListener = ShipShown(s); });

    user.Gain(100);
    EXPECT_EQ(user.Level(), 3);
    EXPECT_TRUE(shipShownToLaterListener);
    EXPECT_FALSE(SandalShown(s));

    // A level-up past the change level must keep the ship and not toggle back to the sandal.
    user.Gain(100);
    EXPECT_EQ(user.Level(), 4);
    EXPECT_FALSE(SandalShown(s));
    EXPECT_TRUE(ShipShown(s));
}

TEST_F(ModelChangerTest, AuthoredChangeLevelMovesTheSwap) {
    Record(1, 0);
    // Both models start active, so at level 1 the start has to switch the ship off, not merely
    // show the sandal.
    kv::SceneObject& s = SpawnShip(true, true, /*changeLevel=*/2);
    world.Step();
    EXPECT_TRUE(SandalShown(s));
    EXPECT_FALSE(ShipShown(s));
    s.GetComponent<PlayerExperienceUser>()->Gain(100);
    EXPECT_FALSE(SandalShown(s));
    EXPECT_TRUE(ShipShown(s));
}

// The gain reaches level 3, where an enabled changer swaps. The changer is disabled after its
// start, so what is tested is its response to the level-up.
TEST_F(ModelChangerTest, DisabledChangerLeavesTheModelsAlone) {
    Record(2, 0);
    kv::SceneObject& s = SpawnShip(true, false);
    world.Step();
    s.GetComponent<PlayerModelChanger>()->SetEnabled(false);
    s.GetComponent<PlayerExperienceUser>()->Gain(100);
    EXPECT_TRUE(SandalShown(s));
    EXPECT_FALSE(ShipShown(s));
}

}  // namespace
}  // namespace GameCore::LevelSystem::test
