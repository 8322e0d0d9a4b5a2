// UpgradableShip: the data of the ship's level, picked at start (before the other components of the
// object start) and again at every level-up; and the authored level tables.

#include "engine/engine_types.h"
#include "game/progression/upgradable_ship.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/engine_types.h"
#include "game/combat/register.h"
#include "game/game_session.h"
#include "game/progression/enemy_experience_user.h"
#include "game/progression/player_experience_user.h"
#include "game/progression/register.h"
#include "game/save_system/register.h"
#include "game/save_system/save_controller.h"
#include "tests/game/progression/progression_test_support.h"
#include "tests/support/test_world.h"

namespace GameCore::LevelSystem::test {
namespace {

/// What UpgradableShip held when this component started; the order is a template parameter so that one
/// reader starts with the enemy's health and state machine (order 0) and one before the ship.
template <int Order>
class LevelDataReader : public kv::Component {
    KV_COMPONENT(LevelDataReader)
public:
    // A lower order starts earlier. The ship's own order lies between the two used here: after
    // -200 and before 0.
    static constexpr int ExecutionOrder = Order;
    void OnStart() override {
        auto* ship = Owner().template GetComponent<UpgradableShip>();
        // Keeps the pointers as they are at this moment, so a selection the ship makes later
        // cannot change what the test sees.
        combat = ship->GetShipCombatData();
        health = ship->GetDamageableData();
        // Tells a reader that found null from one that never started, since both leave the
        // pointers null.
        started = true;
    }
    ShipCombatData* combat = nullptr;
    DamageableData* health = nullptr;
    bool started = false;
};
using HealthLikeReader = LevelDataReader<0>;
using TooEarlyReader = LevelDataReader<-200>;

// Spawns ships whose level comes from one of two sources: an enemy's authored startingLevel, or
// the saved record for the player. Either way the ship refers to a table that the test owns, so
// the table has to live for as long as the world is stepped with that ship in it.
class UpgradableShipTest : public SaveRecordTest {
protected:
    /// An enemy of `level` with `table`; `before` runs on the template ahead of the ship's components.
    kv::SceneObject& SpawnEnemy(int level, LevelData& table,
                                const std::function<void(kv::SceneObject&)>& before = {}) {
        auto tmpl = kv::SceneObject::CreateDetached("Enemy Ship");
        if (before) before(*tmpl);
        auto& user = tmpl->AddComponent<EnemyExperienceUser>();
        Author(user, "startingLevel", level);
        auto& ship = tmpl->AddComponent<UpgradableShip>();
        Author(ship, "levelData", kv::Ref<LevelData>(&table));
        // The template ends with this function; the reference returned is to the copy held by the
        // runtime.
        return world.runtime.Spawn(*tmpl);
    }
    /// The player's ship, its level taken from the record; each level needs 100 experience.
    kv::SceneObject& SpawnPlayer(LevelData& table) {
        auto tmpl = kv::SceneObject::CreateDetached("Player Ship");
        // No level is authored here, so a test sets it with Record before it spawns the player.
        auto& user = tmpl->AddComponent<PlayerExperienceUser>();
        Author(user, "levelRequirement", kv::Ref<LevelRequirement>(requirement.get()));
        auto& ship = tmpl->AddComponent<UpgradableShip>();
        Author(ship, "levelData", kv::Ref<LevelData>(&table));
        return world.runtime.Spawn(*tmpl);
    }

    // Five entries allow five levels, so four gains of 100 lead from level 1 to level 5, the end
    // of the table in the level-up test. Declared ahead of world, it also outlives the ships that
    // refer to it.
    std::unique_ptr<LevelRequirement> requirement = MakeRequirement({100, 100, 100, 100, 100});
    kv::test::TestWorld world;
};

TEST_F(UpgradableShipTest, StartSelectsTheEntriesOfTheShipsLevel) {
    LevelTable table(3);
    for (int level : {1, 2, 3}) {
        SCOPED_TRACE(level);
        auto& ship = *SpawnEnemy(level, table.data).GetComponent<UpgradableShip>();
        EXPECT_EQ(ship.GetShipCombatData(), nullptr) << "nothing is selected before start";
        world.Step();
        EXPECT_EQ(ship.Level(), level);
        // Compares pointers: the ship has to hand out the table's own entry, not a copy with equal
        // values.
        EXPECT_EQ(ship.GetShipCombatData(), table.Combat(level));
        EXPECT_EQ(ship.GetDamageableData(), table.Health(level));
    }
    // All three levels have an entry, so the fallback to the nearest one, which warns, must not
    // have run.
    EXPECT_EQ(world.log.Count(kv::LogLevel::Warning), 0u);
}

TEST_F(UpgradableShipTest, EnemyComponentsOfOrderZeroReadTheirLevelsDataAtTheirOwnStart) {
    LevelTable table(5);
    HealthLikeReader* reader = nullptr;
    TooEarlyReader* early = nullptr;
    kv::SceneObject& enemy = SpawnEnemy(4, table.data, [&](kv::SceneObject& tmpl) {
        // Declared ahead of the ship, as a scene may list them: only the execution order puts it after.
        tmpl.AddComponent<HealthLikeReader>();
        tmpl.AddComponent<TooEarlyReader>();
    });
    // Looked up on the spawned enemy, because pointers taken inside the callback would lead to the
    // template's components.
    reader = enemy.GetComponent<HealthLikeReader>();
    early = enemy.GetComponent<TooEarlyReader>();
    world.Step();
    ASSERT_TRUE(reader->started);
    EXPECT_EQ(reader->combat, table.Combat(4));
    EXPECT_EQ(reader->health, table.Health(4));
    ASSERT_TRUE(early->started);
    EXPECT_EQ(early->combat, nullptr) << "a reader ordered before the ship would find nothing: the order matters";
}

TEST_F(UpgradableShipTest, LevelUpsAreFollowedWhileEnabledFromBeforeStart) {
    LevelTable table(5);
    Record(1, 0);
    kv::SceneObject& player = SpawnPlayer(table.data);
    auto& user = *player.GetComponent<PlayerExperienceUser>();
    auto& ship = *player.GetComponent<UpgradableShip>();

    user.Gain(100);  // before the first frame: the subscription made when enabled already hears it
    EXPECT_EQ(ship.GetShipCombatData(), table.Combat(2));
    world.Step();
    // The start makes a selection of its own; it has to arrive at level 2 as well and not go back
    // to level 1.
    EXPECT_EQ(ship.GetShipCombatData(), table.Combat(2));

    user.Gain(100);
    EXPECT_EQ(ship.GetShipCombatData(), table.Combat(3));
    EXPECT_EQ(ship.GetDamageableData(), table.Health(3));

    ship.SetEnabled(false);
    user.Gain(100);
    EXPECT_EQ(ship.GetShipCombatData(), table.Combat(3)) << "a disabled ship does not follow";
    ship.SetEnabled(true);
    user.Gain(100);
    // The level went to 4 while the ship was disabled, so this gain makes it 5. The selection goes
    // by the holder's level and not by one step on from the last entry, or it would now be 4.
    EXPECT_EQ(ship.GetShipCombatData(), table.Combat(5));
}

TEST_F(UpgradableShipTest, LevelWithoutAnEntryTakesTheNearestOneWithAWarning) {
    struct Case {
        const char* what;
        int combatLevels, healthLevels, level;
        int wantCombat, wantHealth;
        std::vector<const char*> warned;  // lists named in warnings
    };
    // Each list falls back by itself. In the second case level 2 still has combat entry 2, but the
    // health list ends at 1, so health takes entry 1 and one warning is expected, not two. Level 4
    // with two entries takes entry 2.
    const Case cases[] = {
        {"both lists too short", 2, 2, 4, 2, 2, {"combatDataLevels", "damageableDataLevels"}},
        {"only the health list too short", 3, 1, 2, 2, 1, {"damageableDataLevels"}},
        {"level 0 takes the first", 3, 3, 0, 1, 1, {"combatDataLevels", "damageableDataLevels"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The warnings are counted for each case, so those of the case before have to go first.
        world.log.Clear();
        LevelTable table(c.combatLevels, c.healthLevels);
        auto& ship = *SpawnEnemy(c.level, table.data).GetComponent<UpgradableShip>();
        world.Step();
        EXPECT_EQ(ship.GetShipCombatData(), table.Combat(c.wantCombat));
        EXPECT_EQ(ship.GetDamageableData(), table.Health(c.wantHealth));
        // The count catches a warning about a list that did have the entry, which the text checks
        // below would let pass.
        EXPECT_EQ(world.log.Count(kv::LogLevel::Warning), c.warned.size());
        for (const char* list : c.warned) {
            EXPECT_TRUE(world.log.Contains(kv::LogLevel::Warning, {"Enemy Ship", list, std::to_string(c.level)}))
                << list;
        }
        // A missing entry is survivable and only warned about; errors are for a start that fails,
        // as in the next test.
        EXPECT_EQ(world.log.Count(kv::LogLevel::Error), 0u);
        // The table is local to this pass of the loop, so the ship that refers to it is removed
        // before the table ends and the next case steps the world.
        world.runtime.DestroyNow(ship.Owner());
    }
}

TEST_F(UpgradableShipTest, MissingDataFailsTheStartWithAnErrorNamingIt) {
    struct Case {
        const char* what;
        int combatLevels;
        bool withTable, withHolder;
        const char* named;
    };
    // Each row takes away one thing and leaves the rest in place, so the error can be traced to
    // the name expected in that row.
    const Case cases[] = {
        {"no level data", 1, false, true, "levelData"},
        {"an empty list", 0, true, true, "combatDataLevels"},
        {"no experience holder", 1, true, false, "ExperienceUser"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.log.Clear();
        // The health list has its one entry in each case, which leaves the combat list as the
        // empty one in the second.
        LevelTable table(c.combatLevels, 1);
        // Built by hand, because SpawnEnemy adds both the holder and the table.
        auto tmpl = kv::SceneObject::CreateDetached("Enemy Ship");
        if (c.withHolder) tmpl->AddComponent<EnemyExperienceUser>();
        auto& proto = tmpl->AddComponent<UpgradableShip>();
        if (c.withTable) Author(proto, "levelData", kv::Ref<LevelData>(&table.data));
        auto& ship = *world.runtime.Spawn(*tmpl).GetComponent<UpgradableShip>();
        world.Step();
        EXPECT_TRUE(world.log.Contains(kv::LogLevel::Error, {"UpgradableShip", c.named}));
        // A failed start must leave nothing selected, not even an entry that was available, as in
        // the case without a holder.
        EXPECT_EQ(ship.GetShipCombatData(), nullptr);
        world.runtime.DestroyNow(ship.Owner());
    }
}

// The authored tables: every level of the requirement table has data, level 1 of the player matches a
// new game's saved values, and each level is at least as strong as the one before.
class UpgradableShipData : public ::testing::Test {
protected:
    UpgradableShipData() : db(GameSession::DefaultAssetsFolder()) {
        kv::RegisterEngineTypes();  // the save controller's template carries its notice's interface
        RegisterCombatTypes();
        RegisterProgressionTypes();
        QuenlowGames::SaveSystem::RegisterSaveSystemTypes();
    }

    // Walks both lists with one index bounded by the combat list, so callers first assert that the
    // lists are equally long. A failed ASSERT here returns from this function only, and the
    // calling test goes on.
    static void ExpectRising(const LevelData& d) {
        for (size_t i = 0; i < d.CombatDataLevels().size(); ++i) {
            SCOPED_TRACE("level " + std::to_string(i + 1));
            const ShipCombatData* c = d.CombatDataLevels()[i].Get();
            const DamageableData* h = d.DamageableDataLevels()[i].Get();
            ASSERT_NE(c, nullptr);
            ASSERT_NE(h, nullptr);
            // Indices start at 0 and levels at 1, so entry 0 has to carry level 1; entries listed
            // out of order fail here.
            EXPECT_EQ(c->Level(), static_cast<int>(i + 1));
            EXPECT_GT(c->FireRate(), 0.0f);
            // The first entry has none before it, and i - 1 would wrap round because size_t is
            // unsigned.
            if (i == 0) continue;
            const ShipCombatData* pc = d.CombatDataLevels()[i - 1].Get();
            // Health and damage have to rise at every level, while fire rate, range and critical
            // chance may stay equal but not drop.
            EXPECT_GT(h->MaxHealth(), d.DamageableDataLevels()[i - 1]->MaxHealth());
            EXPECT_GT(c->Damage(), pc->Damage());
            EXPECT_GE(c->FireRate(), pc->FireRate());
            EXPECT_GE(c->Range(), pc->Range());
            EXPECT_GE(c->CritChance(), pc->CritChance());
        }
    }

    kv::AssetDatabase db;
};

TEST_F(UpgradableShipData, PlayerTableCoversEveryLevelAndStartsAtTheNewGameValues) {
    const auto& table = db.Load<LevelData>("data/progression/PlayerLevelData.asset.json");
    const auto& requirement = db.Load<LevelRequirement>("data/progression/LevelRequirement.asset.json");
    // The number of requirement entries is the number of levels, so a shorter table would leave
    // the top levels on the nearest entry with a warning. Both size checks also have to hold
    // before ExpectRising indexes the lists.
    ASSERT_EQ(table.CombatDataLevels().size(), requirement.ExperienceRequired().size());
    ASSERT_EQ(table.DamageableDataLevels().size(), requirement.ExperienceRequired().size());
    ExpectRising(table);

    const auto& save = db.LoadTemplate("templates/SaveController.template.json");
    // Read from the template without spawning it, so the authored defaults are compared as they
    // stand.
    const auto& defaults = save.root->GetComponent<QuenlowGames::SaveSystem::SaveController>()->saveDefaults;
    const ShipCombatData& first = *table.CombatDataLevels()[0];
    EXPECT_EQ(defaults.playerLevel, 1);
    // Compared exactly, so a change to the player's level 1 in one asset has to be made in the
    // other too.
    EXPECT_EQ(first.Damage(), defaults.playerDamage);
    EXPECT_EQ(first.FireRate(), defaults.playerFireRate);
    EXPECT_EQ(first.CritChance(), defaults.playerCritChance);
    EXPECT_EQ(table.DamageableDataLevels()[0]->MaxHealth(), defaults.playerHealth);
}

// Fourteen levels: the last block's fleets need seven above the old top of seven (docs/decisions.md).
TEST_F(UpgradableShipData, EnemyTableHasFourteenLevelsFromWeakToStrong) {
    const auto& table = db.Load<LevelData>("data/progression/EnemyLevelData.asset.json");
    ASSERT_EQ(table.CombatDataLevels().size(), 14u);
    ASSERT_EQ(table.DamageableDataLevels().size(), 14u);
    ExpectRising(table);
    EXPECT_EQ(table.DamageableDataLevels()[0]->MaxHealth(), 30);
    EXPECT_EQ(table.DamageableDataLevels()[4]->MaxHealth(), 120);
    EXPECT_EQ(table.DamageableDataLevels()[6]->MaxHealth(), 185);
    EXPECT_EQ(table.CombatDataLevels()[0]->Damage(), 4.0f);
    EXPECT_EQ(table.CombatDataLevels()[4]->Damage(), 9.0f);
    EXPECT_EQ(table.CombatDataLevels()[6]->Damage(), 12.0f);
}

// Each enemy kind has its own table, rising from level to level, and stands where its kind should beside
// the ordinary ship of the same level: the light boat frail and short-ranged, the heavy ship and the
// flagship tough and outranging the player's first cannons (range 9).
TEST_F(UpgradableShipData, EachEnemyKindHasItsOwnRisingTable) {
    struct Kind {
        const char* table;
        size_t levels;
        bool tougher;      // more hit points than the ordinary ship of the same level
        bool outranges;    // a range above the player's first 9
        float minRange, maxRange;
    };
    const Kind kinds[] = {
        {"data/progression/LightBoatLevelData.asset.json", 14, false, false, 5.5f, 7.5f},
        {"data/progression/HeavyShipLevelData.asset.json", 14, true, true, 12.0f, 14.0f},
        {"data/progression/FlagshipLevelData.asset.json", 3, true, true, 10.0f, 13.0f},
    };
    const auto& ship = db.Load<LevelData>("data/progression/EnemyLevelData.asset.json");
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.table);
        const auto& table = db.Load<LevelData>(k.table);
        ASSERT_EQ(table.CombatDataLevels().size(), k.levels);
        ASSERT_EQ(table.DamageableDataLevels().size(), k.levels);
        ExpectRising(table);
        for (size_t i = 0; i < k.levels; ++i) {
            const ShipCombatData& c = *table.CombatDataLevels()[i];
            EXPECT_GE(c.Range(), k.minRange);
            EXPECT_LE(c.Range(), k.maxRange);
            EXPECT_EQ(c.Range() > 9.0f, k.outranges);
            EXPECT_EQ(table.DamageableDataLevels()[i]->MaxHealth() > ship.DamageableDataLevels()[i]->MaxHealth(), k.tougher);
        }
    }
}

}  // namespace
}  // namespace GameCore::LevelSystem::test
