// The ship's statistics, each bound once: its value on the ship, the record's member of its name (as the
// save file spells it), raising it, and saving and loading it through the record.

#include "game/progression/ship_stats/ship_stats.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "game/save_system/saver.h"
#include "tests/support/test_world.h"

namespace GameCore::ShipStats {
namespace {

using QuenlowGames::SaveSystem::SaveManager;
using QuenlowGames::SaveSystem::Saver;

class ShipStatsTest : public ::testing::Test {
protected:
    ShipStatsTest() { SaveManager::ResetForTests(); }
    ~ShipStatsTest() override { SaveManager::ResetForTests(); }

    // The record's member of `name` as the save file holds it.
    static double InFile(const char* name) { return nlohmann::json::parse(Saver::ToJson(SaveManager::Data())).at(name); }

    // One statistic through its whole round: set on the ship, saved, changed, loaded back, raised.
    template <class Target, class Value>
    void RoundTrip(const ShipStat<Target, Value>& stat, Target& ship, Value start, Value amount) {
        SCOPED_TRACE(stat.Name());
        stat.Set(ship, start);
        EXPECT_EQ(stat.Get(ship), start);
        stat.Save(ship);
        EXPECT_EQ(stat.Saved(), start);
        EXPECT_EQ(InFile(stat.Name()), static_cast<double>(start)) << "the record's member of that name holds it";
        stat.Set(ship, Value{});
        stat.Load(ship);
        EXPECT_EQ(stat.Get(ship), start);
        EXPECT_EQ(stat.Added(ship, amount), start + amount);
        EXPECT_EQ(stat.Get(ship), start) << "Added only tells";
        stat.Add(ship, amount);
        EXPECT_EQ(stat.Get(ship), start + amount);
        EXPECT_EQ(stat.Saved(), start) << "raising changes the ship, not the record, until it is saved";
    }

    kv::test::TestWorld w;
};

TEST_F(ShipStatsTest, EachStatisticReachesTheShipAndItsOwnMemberOfTheRecord) {
    ShipCombatData combat;
    DamageableData health;
    auto& movement = w.Create("Player").AddComponent<Movement::PlayerMovement>();
    RoundTrip(Speed, movement, 5.5f, 0.25f);
    RoundTrip(Damage, combat, 10.0f, 2.0f);
    RoundTrip(FireRate, combat, 1.5f, 0.5f);
    RoundTrip(CritChance, combat, 0.125f, 0.25f);
    RoundTrip(MaxHealth, health, 300, 100);
    // Each kept its own member: none of the rounds above wrote another's.
    const auto& r = SaveManager::Data();
    EXPECT_EQ(r.playerSpeed, 5.5f);
    EXPECT_EQ(r.playerDamage, 10.0f);
    EXPECT_EQ(r.playerFireRate, 1.5f);
    EXPECT_EQ(r.playerCritChance, 0.125f);
    EXPECT_EQ(r.playerHealth, 300);
}

TEST_F(ShipStatsTest, RaisingStopsAtTheTopOfTheRecordsRangeAndAWholeStatisticNeverWraps) {
    DamageableData health;
    MaxHealth.Set(health, std::numeric_limits<int>::max() - 50);
    MaxHealth.Add(health, 100);
    EXPECT_EQ(MaxHealth.Get(health), std::numeric_limits<int>::max());
    ShipCombatData combat;
    CritChance.Set(combat, 99);
    CritChance.Add(combat, 5);
    EXPECT_EQ(CritChance.Get(combat), 100.0f) << "the record keeps a critical chance of at most 100";
    CritChance.Save(combat);
    EXPECT_EQ(CritChance.Saved(), CritChance.Get(combat)) << "the ship sails with what is saved";
}

}  // namespace
}  // namespace GameCore::ShipStats
