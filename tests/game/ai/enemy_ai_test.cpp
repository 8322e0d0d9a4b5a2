// The enemy's state machine, its health and the level's enemy roster, in a small sea built from data.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/ai/enemy_sea_support.h"

#include "engine/assets/asset_database.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/layers.h"
#include "game/ai/combat_state.h"
#include "game/ai/enemy_health.h"
#include "game/ai/enemy_state_machine.h"
#include "game/ai/patrol_checkpoint_data.h"
#include "game/ai/register.h"
#include "game/combat/cannon.h"
#include "game/combat/register.h"
#include "game/game_flow/roster/enemy_holder.h"
#include "game/game_flow/game_manager.h"
#include "tests/support/temp_assets.h"
#include "tests/support/test_world.h"

namespace GameCore {
namespace {

using States::CombatState;
using States::EnemyStateMachine;

/// A 200 x 200 sea with a player target far away and three enemies on a patrol route, under a holder.
class EnemyAiTest : public ::testing::Test {
protected:
    EnemyAiTest() : db(folder.Path()) {
        db.MakeCurrent();
        test::PrepareEnemySea(folder);
        folder.Write("data/Route.asset.json", R"({"type": "PatrolCheckpointData", "fields":
            {"checkpointPositions": [[8, 0, 0], [8, 0, 8], [0, 0, 8]]}})");
        folder.Write("templates/Enemy.template.json", R"({"root": {"name": "Enemy", "layer": "Enemy", "components": [
            {"type": "SphereCollider", "fields": {"radius": 1}},
            {"type": "NavAgent", "fields": {"speed": 6, "acceleration": 40, "angularSpeed": 720, "stoppingDistance": 0.2}},
            {"type": "EnemyStateMachine", "fields": {"patrolSpeed": 6, "patrolCheckpointData": "data/Route.asset.json",
               "combatController": {"combatData": "data/EnemyCombat.asset.json", "useLayers": true,
                                    "layerMask": ["Player"], "cannons": [{"ref": "cannon"}]}}},
            {"type": "EnemyHealth", "fields": {"damageableData": "data/Hp.asset.json"}}],
            "children": [{"name": "Cannon", "position": [1, 0, 0], "components": [{"type": "Cannon", "id": "cannon",
               "fields": {"damagableLayer": ["Player"]}}]}]}})");
        folder.Write("scenes/Sea.scene.json", R"({"objects": [
            {"name": "Sea", "components": [{"type": "NavSurface", "fields": {"size": [200, 200], "cellSize": 0.5}}]},
            {"name": "Player", "layer": "Player", "position": [0, 0, -80], "components": [
               {"type": "SphereCollider", "fields": {"radius": 1}},
               {"type": "Health", "fields": {"damageableData": "data/Hp.asset.json"}}]},
            {"name": "Enemies", "components": [{"type": "EnemyHolder"}], "children": [
               {"template": "templates/Enemy.template.json", "name": "E1"},
               {"template": "templates/Enemy.template.json", "name": "E2", "position": [-60, 0, 40]},
               {"template": "templates/Enemy.template.json", "name": "E3", "position": [60, 0, 40]}]}]})");
        w.runtime.AttachRoots(*w.scene, db.BuildScene("scenes/Sea.scene.json"));
        player = w.scene->FindRoot("Player");
        holder = w.scene->FindRoot("Enemies");
        enemy = &holder->Child(0);
        machine = enemy->GetComponent<EnemyStateMachine>();
        health = enemy->GetComponent<EnemyHealth>();
        w.Step();
    }
    ~EnemyAiTest() override { GameManager::ResetForTests(); }

    kv::test::TempFolder folder;
    kv::AssetDatabase db;
    kv::test::TestWorld w{1.0 / 50.0};  // one physics step per frame
    kv::SceneObject* player = nullptr;
    kv::SceneObject* holder = nullptr;
    kv::SceneObject* enemy = nullptr;
    EnemyStateMachine* machine = nullptr;
    EnemyHealth* health = nullptr;
};

TEST(BeamAngle, BringsTheTargetAbeam) {
    kv::test::TestWorld w;
    kv::SceneObject& ship = w.Create("Ship");  // heading +z
    struct Case {
        kv::Vec3 target;
        float beam;
    };
    const Case cases[] = {
        {{0, 0, 10}, 90},     // dead ahead: turn right until it is on the left beam
        {{0, 0, -10}, -90},   // dead astern
        {{10, 0, 0}, 0},      // right abeam
        {{-10, 0, 0}, 0},     // left abeam
        {{7.0710678f, 0, 7.0710678f}, -45},  // 45 degrees off the bow to the right: a left turn of 45
        {{-7.0710678f, 0, 7.0710678f}, 45},
    };
    for (const auto& c : cases) EXPECT_NEAR(CombatState::BeamAngle(ship.Place(), c.target), c.beam, 1e-3f);
}

// The beam is the angle to the bow less 90, negated unless the angle to the right is under 90. It is
// worked out with one arc cosine where the sign of a dot product settles the side, and none for a target
// abeam; every float (its sign too) must stay what the two angles give: headings all round, targets all
// round and a hair either side of the beam, on the ship and close to it.
TEST(BeamAngle, IsWhatTheAnglesToTheBowAndTheRightGive) {
    auto byTwoAngles = [](const kv::Placement& ship, kv::Vec3 target) {
        const kv::Vec3 d = target - ship.Position();
        float beam = kv::Vec3::Angle(d, ship.Forward()) - 90.0f;
        if (!(kv::Vec3::Angle(d, ship.Right()) < 90.0f) && d.Length() > 0) beam = -beam;
        return beam;
    };
    kv::test::TestWorld w;
    kv::SceneObject& ship = w.Create("Ship");
    ship.Place().SetPosition({3.25f, 0.4f, -7.5f});
    int checked = 0;
    for (float heading = -180; heading < 180; heading += 7.3f) {
        ship.Place().SetRotation(kv::Quat::AngleAxis(heading, kv::Vec3::Up()) * kv::Quat::AngleAxis(0.7f, kv::Vec3::Right()));
        const kv::Vec3 me = ship.Place().Position(), fwd = ship.Place().Forward(), right = ship.Place().Right();
        std::vector<kv::Vec3> targets{me, me + kv::Vec3{1e-6f, 0, 0}, me + kv::Vec3{0, 3e-6f, 0}};
        for (float bearing = 0; bearing < 360; bearing += 11.9f) {
            targets.push_back(me + kv::Quat::AngleAxis(bearing, kv::Vec3::Up()) * fwd * 12.0f);
        }
        for (const float side : {1.0f, -1.0f}) {
            for (const float hair : {0.0f, 1e-9f, -1e-9f, 3e-8f, -3e-8f, 6.4e-8f, -6.4e-8f, 6.7e-8f, -6.7e-8f, 1e-7f, 6e-7f, -6e-7f, 2e-6f, 1e-5f,
                                     1e-4f}) {
                for (const float reach : {0.01f, 1.0f, 40.0f}) {
                    targets.push_back(me + (fwd * hair + right * side) * reach);
                    targets.push_back(me + (fwd * side + right * hair) * reach);
                }
            }
        }
        for (const kv::Vec3 t : targets) {
            const float want = byTwoAngles(ship.Place(), t), got = CombatState::BeamAngle(ship.Place(), t);
            EXPECT_TRUE((want == got && std::signbit(want) == std::signbit(got)) || (std::isnan(want) && std::isnan(got)))
                << "heading " << heading << " target " << t.x << ", " << t.y << ", " << t.z << ": " << got << " against " << want;
            ++checked;
        }
    }
    EXPECT_GT(checked, 5000);
}

TEST_F(EnemyAiTest, PatrolCyclesThroughTheCheckpoints) {
    std::vector<int> sequence{machine->GetPatrolState()->CurrentTargetIndex()};
    for (int i = 0; i < 50 * 12 && sequence.size() < 5; ++i) {
        w.Step();
        int now = machine->GetPatrolState()->CurrentTargetIndex();
        if (now != sequence.back()) sequence.push_back(now);
    }
    // The index names the checkpoint to go to next: sent to 0, then 1, 2, 0, 1.
    EXPECT_EQ(sequence, (std::vector<int>{1, 2, 0, 1, 2}));
    EXPECT_EQ(machine->CurrentState(), machine->GetPatrolState());
}

TEST_F(EnemyAiTest, AnEmptyRouteLeavesTheShipPatrollingWhereItIs) {
    auto& route = static_cast<Movement::PatrolCheckpointData&>(db.LoadAsset("data/Route.asset.json"));
    route.checkpointPositions.clear();
    for (int i = 0; i < 50 * 10; ++i) w.Step();
    EXPECT_EQ(machine->CurrentState(), machine->GetPatrolState());
    EXPECT_EQ(w.log.Count(kv::LogLevel::Error), 0u);
}

TEST_F(EnemyAiTest, TargetInRangeStopsTheShipAndBringsItAbeamFiringOnlyInTheArc) {
    // Put the player dead ahead of the enemy, within range, and hold the enemy's heading at +z.
    w.Step(10);
    kv::Vec3 at = enemy->Place().Position();
    enemy->Place().SetRotation(kv::Quat::Identity());
    player->Place().SetPosition(at + kv::Vec3{0, 0, 6});
    auto* agent = enemy->GetComponent<kv::NavAgent>();
    auto* cannon = enemy->Child(0).GetComponent<Combat::Cannon>();
    double waited = 0;
    while (machine->CurrentState() != machine->GetCombatState() && waited < 4) {
        w.Step();
        waited += 1.0 / 50.0;
    }
    EXPECT_GE(waited, 0.25 - 1e-6);
    EXPECT_LE(waited, 3.25 + 0.05);
    EXPECT_TRUE(agent->isStopped);
    // Dead ahead is 90 degrees off the beam: no attack while it turns right at 90 degrees a second.
    kv::Vec3 forward0 = enemy->Place().Forward();
    w.Step(25);  // half a second
    float turned = kv::Vec3::SignedAngle(forward0, enemy->Place().Forward(), kv::Vec3::Up());
    EXPECT_GT(turned, 15.0f);  // right, at most 45 degrees (the agent may still be braking)
    EXPECT_LT(turned, 50.0f);
    // Once within 30 degrees of the beam, the cannons are primed.
    bool primed = false;
    for (int i = 0; i < 100 && !primed; ++i) {
        w.Step();
        primed = cannon->TargetFound();
        if (primed) {
            EXPECT_LT(std::fabs(CombatState::BeamAngle(enemy->Place(), player->Place().Position())), 30.0f);
        }
    }
    EXPECT_TRUE(primed);
}

TEST_F(EnemyAiTest, AnEnemyAtZeroHitPointsLeavesEveryStateNextFrame) {
    health->TakeDamage(1000);
    w.Step();
    EXPECT_EQ(machine->CurrentState(), nullptr);
}

// The brain keeps its health's target between frames; whatever takes the health away mid-fight, it must
// react as a fresh read of its Ref would: a destroyed health is no health (the ship fights on at 0 hit
// points), one switched off, or on a switched-off ship, still sinks it.
struct HealthGoes {
    const char* name;
    bool destroyHealth, switchHealthOff, switchShipOff, otherEnemyDies;
    bool leavesItsStates;
};
class EnemyAiHealthGoes : public EnemyAiTest, public ::testing::WithParamInterface<HealthGoes> {};

TEST_P(EnemyAiHealthGoes, TheBrainReactsAsAFreshReadOfItsHealthWould) {
    const HealthGoes& c = GetParam();
    w.Step(10);
    player->Place().SetPosition(enemy->Place().Position() + kv::Vec3{0, 0, 6});
    for (int i = 0; i < 50 * 4 && machine->CurrentState() != machine->GetCombatState(); ++i) w.Step();
    ASSERT_EQ(machine->CurrentState(), machine->GetCombatState());
    w.Step(5);  // the brain has read its health for a few frames
    if (c.otherEnemyDies) kv::DestroyNow(holder->Child(2));
    health->SetCurrentHealth(0);
    if (c.switchHealthOff) health->SetEnabled(false);
    if (c.switchShipOff) enemy->SetActive(false);
    if (c.destroyHealth) kv::DestroyNow(*health);
    w.Step();
    if (c.switchShipOff) {
        EXPECT_EQ(machine->CurrentState(), machine->GetCombatState());  // asleep: nothing read
        enemy->SetActive(true);
        w.Step();
    }
    if (c.leavesItsStates) {
        EXPECT_EQ(machine->CurrentState(), nullptr);
        return;
    }
    // No health: it fights on, and three seconds after the player sails away it patrols again.
    EXPECT_EQ(machine->CurrentState(), machine->GetCombatState());
    player->Place().SetPosition(enemy->Place().Position() + kv::Vec3{0, 0, 150});
    for (int i = 0; i < 50 * 4 && machine->CurrentState() != machine->GetPatrolState(); ++i) w.Step();
    EXPECT_EQ(machine->CurrentState(), machine->GetPatrolState());
}

INSTANTIATE_TEST_SUITE_P(EnemyAi, EnemyAiHealthGoes,
                         ::testing::Values(HealthGoes{"HealthDestroyed", true, false, false, false, false},
                                           HealthGoes{"HealthDestroyedAsAnotherEnemyGoes", true, false, false, true, false},
                                           HealthGoes{"HealthSwitchedOff", false, true, false, false, true},
                                           HealthGoes{"ShipSwitchedOffAndOn", false, false, true, false, true},
                                           HealthGoes{"AnotherEnemyGoesOwnHealthKept", false, false, false, true, true}),
                         [](const ::testing::TestParamInfo<HealthGoes>& p) { return std::string(p.param.name); });

TEST_F(EnemyAiTest, AlmostDeadEnemyStopsAttackingFromTheFollowingHit) {
    health->SetCurrentHealth(12);
    health->TakeDamage(3);  // to 9 of 100: the flag was read before it became true
    EXPECT_TRUE(machine->CombatController().CanAttack());
    health->TakeDamage(1);
    EXPECT_FALSE(machine->CombatController().CanAttack());
}

TEST_F(EnemyAiTest, HolderWinsTheLevelOnceWhenTheLastEnemySinksAndKeepsItsCountOverReenabling) {
    int wins = 0;
    auto id = GameManager::OnLevelSuccess.Subscribe([&] { ++wins; });
    auto* roster = holder->GetComponent<EnemyHolder>();
    EXPECT_EQ(roster->EnemyCount(), 3);
    holder->Child(0).GetComponent<EnemyHealth>()->TakeDamage(500);
    roster->SetEnabled(false);
    roster->SetEnabled(true);
    holder->Child(1).GetComponent<EnemyHealth>()->TakeDamage(500);
    holder->Child(1).GetComponent<EnemyHealth>()->TakeDamage(500);  // dies once
    EXPECT_EQ(wins, 0);
    EXPECT_EQ(roster->EnemyCount(), 1);
    holder->Child(2).GetComponent<EnemyHealth>()->TakeDamage(500);
    EXPECT_EQ(wins, 1);
    GameManager::OnLevelSuccess.Unsubscribe(id);
}

}  // namespace
}  // namespace GameCore
