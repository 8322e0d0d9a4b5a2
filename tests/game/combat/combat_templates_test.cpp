// The shipped combat templates, data and level scenes: they load, wire up, agree with the save defaults,
// and a player ship built from them sinks an enemy built from them.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/game/combat/combat_fixture.h"
#include "engine/assets/asset_database.h"
#include "engine/engine_types.h"
#include "engine/math/random.h"
#include "game/combat/player_combat_controller.h"
#include "game/combat/player_health.h"
#include "game/combat/register.h"
#include "game/game_session.h"
#include "game/libraries/register.h"
#include "game/register_types.h"

namespace {

using combat_test::GetField;
using combat_test::SetField;
using GameCore::Combat::Cannon;
using GameCore::Combat::CannonBall;
using GameCore::Combat::Health;
using GameCore::Combat::PlayerCombatController;
using GameCore::Pools::CannonBallPool;

// Loads the shipped ship, ball and scene files through an asset database and checks them as they
// stand, then lets two spawned ships fight. The constructor registers the component types before
// any test asks for a template, because the files name their components by type. The first three
// tests only read loaded or built objects and never step the world. The last one spawns copies
// into the test world, steps it for six seconds and counts events raised on the shared event
// assets.
class CombatTemplates : public ::testing::Test {
protected:
    CombatTemplates() : db(GameCore::GameSession::DefaultAssetsFolder()) {
        kv::RegisterEngineTypes();
        GameCore::RegisterGameTypes();  // the ship templates carry movement, progression and AI parts too
    }
    // The root belongs to the database, not to the caller. Tests compare addresses taken from
    // separate loads, so they rely on one path giving the same object each time.
    const kv::SceneObject& Root(const char* path) { return *db.LoadTemplate(path).root; }
    // Gives each cannon's sideways offset from its own parent, in the order the search finds them.
    // Callers compare the whole list exactly, so swapping the two cannons in a template fails as
    // surely as moving one.
    static std::vector<float> SideOffsets(const kv::SceneObject& ship) {
        std::vector<float> out;
        for (const Cannon* c : ship.GetComponentsInChildren<Cannon>(true)) out.push_back(c->Place().LocalPosition().x);
        return out;
    }

    kv::test::TestWorld w;
    kv::AssetDatabase db;
};

TEST_F(CombatTemplates, ThePlayerShipMatchesTheSaveDefaults) {
    const kv::SceneObject& player = Root("templates/PlayerShip.template.json");
    EXPECT_EQ(player.Layer(), kv::Layers::NameToLayer("Player"));
    EXPECT_NE(player.GetComponent<kv::Collider>(), nullptr);
    const auto* health = player.GetComponent<PlayerHealth>();
    ASSERT_NE(health, nullptr);
    const auto* controller = player.GetComponent<PlayerCombatController>();
    ASSERT_NE(controller, nullptr);
    const ShipCombatData* combat = controller->CombatController().CombatData();
    ASSERT_NE(combat, nullptr);
    // An ASSERT ends the test here, so the maximum read further down never goes through a null
    // pointer.
    ASSERT_NE(health->DamageableData(), nullptr);

    // Read as plain JSON, without building the object. Index 0 means the component with the save
    // defaults must stay first in that template's list, and plain auto copies the value out of the
    // temporary document.
    std::ifstream file(GameCore::GameSession::DefaultAssetsFolder() / "templates/SaveController.template.json");
    const auto saved = nlohmann::json::parse(file)["root"]["components"][0]["fields"]["saveDefaults"];
    EXPECT_EQ(combat->Damage(), saved["playerDamage"].get<float>());
    EXPECT_EQ(combat->FireRate(), saved["playerFireRate"].get<float>());
    EXPECT_EQ(combat->CritChance(), saved["playerCritChance"].get<float>());
    EXPECT_EQ(health->DamageableData()->MaxHealth(), saved["playerHealth"].get<int>());
    // Short enough that a target at range stays within the sides of the portrait view (docs/decisions.md).
    EXPECT_GE(combat->Range(), 8.0f);
    EXPECT_LE(combat->Range(), 11.0f);
    EXPECT_GT(combat->CritMultiplier(), 1.0f);

    EXPECT_TRUE(controller->CombatController().UseLayers());
    EXPECT_EQ(controller->CombatController().LayerMask(), kv::Layers::Mask({"Enemy"}));
    EXPECT_EQ(SideOffsets(player), (std::vector<float>{-0.8f, 0.8f}));
    const auto& driven = GetField<std::vector<kv::Ref<Cannon>>>(controller->CombatController(), "cannons");
    ASSERT_EQ(driven.size(), 2u);
    // Comparing the addresses of the places proves that each driven cannon hangs directly under
    // this very root, not under another copy of the ship.
    for (const auto& c : driven) EXPECT_EQ(&c->Owner().Parent()->Place(), &player.Place());
}

TEST_F(CombatTemplates, TheEnemyShipAndTheBallAreWiredUp) {
    const kv::SceneObject& enemy = Root("templates/EnemyShip.template.json");
    EXPECT_EQ(enemy.Layer(), kv::Layers::NameToLayer("Enemy"));
    EXPECT_NE(enemy.GetComponent<kv::Collider>(), nullptr);
    const auto* health = enemy.GetComponent<Health>();
    ASSERT_NE(health, nullptr);
    ASSERT_NE(health->DamageableData(), nullptr);
    EXPECT_GT(health->DamageableData()->MaxHealth(), 0);
    EXPECT_EQ(SideOffsets(enemy), (std::vector<float>{-0.8f, 0.8f}));
    // Enemy cannons must carry their target layer in the template itself. The player's are checked
    // only after spawning, when the controller has handed them its own mask.
    for (const Cannon* c : enemy.GetComponentsInChildren<Cannon>(true)) {
        EXPECT_EQ(c->DamagableLayer(), kv::Layers::Mask({"Player"}));
    }

    const kv::SceneObject& ballRoot = Root("templates/CannonBall.template.json");
    const auto* ball = ballRoot.GetComponent<CannonBall>();
    ASSERT_NE(ball, nullptr);
    // Compares identity, not content: the ball must raise the same event objects that Load
    // returns, or listeners added through the database would hear nothing.
    EXPECT_EQ(GetField<kv::Ref<DataAssetEvents::GameEventVec3>>(*ball, "onShotEvent").Get(),
              &db.Load<DataAssetEvents::GameEventVec3>("data/combat/CannonBallLanded.asset.json"));
    EXPECT_EQ(GetField<kv::Ref<GameEventShotArg>>(*ball, "onShot").Get(),
              &db.Load<GameEventShotArg>("data/combat/CannonBallHit.asset.json"));
    const float speed = GetField<float>(*ball, "speed");
    EXPECT_GE(speed, 15.0f);
    EXPECT_LE(speed, 20.0f);
    EXPECT_GT(GetField<kv::Curve>(*ball, "motionCurve").Evaluate(0.5f), 0.0f);
}

TEST_F(CombatTemplates, EveryLevelSceneHasACannonBallPool) {
    GameCore::RegisterGameTypes();
    const CannonBall* ball = Root("templates/CannonBall.template.json").GetComponent<CannonBall>();
    for (const char* scene : {"scenes/Tutorial1.scene.json", "scenes/Tutorial2.scene.json", "scenes/Level01.scene.json",
                              "scenes/Level02.scene.json", "scenes/Level03.scene.json"}) {
        SCOPED_TRACE(scene);
        // Counted over all roots of the scene, so a second pool under another root fails the test
        // just as a missing one does.
        int pools = 0;
        for (const auto& root : db.BuildScene(scene)) {
            for (const CannonBallPool* pool : root->GetComponentsInChildren<CannonBallPool>(true)) {
                ++pools;
                EXPECT_EQ(GetField<kv::Ref<CannonBall>>(*pool, "objectTemplate").Get(), ball);
                EXPECT_GE(GetField<int>(*pool, "initialCount"), 32);
            }
        }
        EXPECT_EQ(pools, 1);
    }
}

TEST_F(CombatTemplates, APlayerShipFromItsTemplateSinksAnEnemyFromItsTemplate) {
    kv::SceneObject& poolHolder = w.Create("CannonBallPool");
    auto& pool = poolHolder.AddComponent<CannonBallPool>();
    SetField(pool, "objectTemplate",
             kv::Ref<CannonBall>(Root("templates/CannonBall.template.json").GetComponent<CannonBall>()));
    SetField(pool, "initialCount", 16);
    kv::SceneObject& player = kv::Spawn(Root("templates/PlayerShip.template.json"), kv::Vec3{0, 0, 0}, kv::Quat{});
    // The enemy starts about 9.5 units away (the root of 3 * 3 + 9 * 9 = 90), turned so that it
    // does not face along the axes.
    kv::SceneObject& enemy =
        kv::Spawn(Root("templates/EnemyShip.template.json"), kv::Vec3{3, 0, 9}, kv::Quat::Euler(0, 70, 0));
    // Checked before the first step, so the mask has to be in place as soon as Spawn returns.
    for (Cannon* c : player.GetComponentsInChildren<Cannon>()) {
        EXPECT_EQ(c->DamagableLayer(), kv::Layers::Mask({"Enemy"})) << "given the controller's target layers";
    }
    int hits = 0, landings = 0;
    db.Load<GameEventShotArg>("data/combat/CannonBallHit.asset.json").AddListener([&](OnShotEventArg hit) {
        if (!hit.isPlayer) ++hits;  // the enemy fires back: count the player's hits only
    });
    db.Load<DataAssetEvents::GameEventVec3>("data/combat/CannonBallLanded.asset.json").AddListener(
        [&](kv::Vec3) { ++landings; });
    kv::Random::Seed(3);

    auto* health = enemy.GetComponent<Health>();
    const int full = health->DamageableData()->MaxHealth();
    w.StepSeconds(6);
    EXPECT_TRUE(health->isDead());
    // Integer division: a maximum of 100 would ask for at least 6 hits. Sinking the enemy with
    // fewer would mean an average of more than 15 damage a hit.
    EXPECT_GE(hits, full / 15);
    // Landings count the balls of both ships while hits count only the player's, so the two need
    // not be equal.
    EXPECT_GE(landings, hits);
    EXPECT_TRUE(player.GetComponent<PlayerCombatController>()->CombatController().IsOutOfCombat())
        << "a sunk enemy is no target";
    EXPECT_GT(player.GetComponent<PlayerHealth>()->CurrentHealth(), 0) << "a level-1 enemy does not sink the player";
    EXPECT_EQ(w.log.Count(kv::LogLevel::Error), 0u);
}

}  // namespace
