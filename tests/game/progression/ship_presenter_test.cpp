// The ship presenters: the score of their stat asset, and the authored basic ship statistics.

#include "game/progression/ship_presenter.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/assets/asset_database.h"
#include "game/progression/basic_ship.h"
#include "game/progression/enemy_experience_user.h"
#include "game/progression/player_ship_presenter.h"
#include "game/progression/register.h"
#include "tests/game/progression/progression_test_support.h"
#include "tests/support/temp_assets.h"
#include "tests/support/test_world.h"

namespace GameCore::Ship::test {
namespace {

using LevelSystem::test::Author;

// Checks ShipPresenter first against stat assets made in code, then reads a ship from a data file,
// then looks for the warning of PlayerShipPresenter. ScoredShip returns a fixed score other than
// zero, so that a presenter which really asks its asset can be told from one that just gives 0.
// The authored references point at locals of the test, which stay alive while the score is read.
class ScoredShip : public LevelSystem::StatOwnerShip {
    KV_DATA_ASSET(ScoredShip)
public:
    int GetScore() const override { return 42; }
};

TEST(ShipPresenterScore, IsTheStatsScoreAsAFloat) {
    ScoredShip scored;
    ShipPresenter presenter;
    Author(presenter, "stats", kv::Ref<LevelSystem::StatOwnerShip>(&scored));
    EXPECT_EQ(presenter.ShipScore(), 42.0f);

    LevelSystem::BasicShip basic;
    Author(presenter, "stats", kv::Ref<LevelSystem::StatOwnerShip>(&basic));
    EXPECT_EQ(presenter.ShipScore(), 0.0f);

    // An empty reference has to throw: a silent 0 would look the same as the score of BasicShip
    // above.
    Author(presenter, "stats", kv::Ref<LevelSystem::StatOwnerShip>());
    EXPECT_THROW(presenter.ShipScore(), std::logic_error);
}

TEST(ShipPresenterData, BasicShipStatsAreReadFromData) {
    // The file names BasicShip by text and Load asks for it through its base class, so the types
    // are registered first.
    RegisterProgressionTypes();
    kv::test::TempFolder assets;
    assets.Write("data/Sloop.asset.json",
                 R"({"type": "BasicShip", "fields": {"health": {"baseValue": 100}, "damage": {"baseValue": 10},
                     "speed": {"baseValue": 5}}})");
    kv::AssetDatabase db(assets.Path());
    const auto& ship = db.Load<LevelSystem::StatOwnerShip>("data/Sloop.asset.json");
    EXPECT_EQ(ship.GetScore(), 0);
}

TEST(ShipPresenterPlayer, WarnsWithoutAnExperienceHolderOnItsObject) {
    for (bool withHolder : {false, true}) {
        SCOPED_TRACE(withHolder);
        kv::test::TestWorld world;
        kv::SceneObject& ship = world.Create("Player Ship");
        // No frame is stepped, so the warning must be logged while the presenter is being added;
        // the holder therefore has to be on the object before it.
        if (withHolder) ship.AddComponent<LevelSystem::EnemyExperienceUser>();
        ship.AddComponent<PlayerShipPresenter>();
        EXPECT_EQ(world.log.Contains(kv::LogLevel::Warning, {"Player Ship", "ExperienceUser"}), !withHolder);
    }
}

}  // namespace
}  // namespace GameCore::Ship::test
