// When the enemy's state machine switches: the delays of its state changes, counted in frames of 1/40 s,
// around a target coming and going, the enemy's own death and a sunk target.

#include <gtest/gtest.h>

#include "tests/game/ai/enemy_sea_support.h"

#include <cmath>
#include <ostream>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/engine_types.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/layers.h"
#include "game/ai/combat_state.h"
#include "game/ai/enemy_health.h"
#include "game/ai/enemy_state_machine.h"
#include "game/ai/register.h"
#include "game/combat/cannon.h"
#include "game/combat/health.h"
#include "game/combat/register.h"
#include "game/game_flow/game_manager.h"
#include "tests/support/temp_assets.h"
#include "tests/support/test_world.h"

namespace GameCore {
namespace {

using States::CombatState;
using States::EnemyStateMachine;

// 0.25 s and 3 s are whole numbers of these frames.
constexpr double kFrame = 1.0 / 40.0;
// 0.25 s at 40 frames a second is 10 frames. The number is written out by hand, so it must change
// together with kFrame.
constexpr int kCombatDelayFrames = 10;
// 3 s at 40 frames a second is 120 frames, tied to kFrame in the same way.
constexpr int kPatrolDelayFrames = 120;

/// One enemy at the origin, heading +z toward the first of its checkpoints, and a player far away.
class EnemyTiming : public ::testing::Test {
protected:
    // Order matters here: the types must be registered and the asset files written before
    // BuildScene reads the scene that names them, and the pointers can only be looked up once the
    // roots are attached.
    EnemyTiming() : db(folder.Path()) {
        db.MakeCurrent();
        test::PrepareEnemySea(folder);
        // The first checkpoint lies 40 units straight ahead. At speed 2 that is about 20 s of
        // sailing, so the enemy is still on this first leg while the tests wait for changes.
        folder.Write("data/Route.asset.json", R"({"type": "PatrolCheckpointData", "fields":
            {"checkpointPositions": [[0, 0, 40], [40, 0, 40], [40, 0, 0]]}})");
        // The player starts 80 units astern, far outside the combat range of 10, so the enemy
        // patrols until a test moves the player. The "ref" in the cannons list names the id given
        // to the child's Cannon component.
        folder.Write("scenes/Sea.scene.json", R"({"objects": [
            {"name": "Sea", "components": [{"type": "NavSurface", "fields": {"size": [100, 100], "cellSize": 0.5}}]},
            {"name": "Player", "layer": "Player", "position": [0, 0, -80], "components": [
               {"type": "SphereCollider", "fields": {"radius": 1}},
               {"type": "Health", "fields": {"damageableData": "data/Hp.asset.json"}}]},
            {"name": "Enemy", "layer": "Enemy", "components": [
               {"type": "SphereCollider", "fields": {"radius": 1}},
               {"type": "NavAgent", "fields": {"speed": 2, "acceleration": 40, "angularSpeed": 720, "stoppingDistance": 0.2}},
               {"type": "EnemyStateMachine", "fields": {"patrolSpeed": 2, "patrolCheckpointData": "data/Route.asset.json",
                  "combatController": {"combatData": "data/EnemyCombat.asset.json", "useLayers": true,
                                       "layerMask": ["Player"], "cannons": [{"ref": "cannon"}]}}},
               {"type": "EnemyHealth", "fields": {"damageableData": "data/Hp.asset.json"}}],
             "children": [{"name": "Cannon", "position": [1, 0, 0], "components": [{"type": "Cannon", "id": "cannon",
                "fields": {"damagableLayer": ["Player"]}}]}]}]})");
        w.runtime.AttachRoots(*w.scene, db.BuildScene("scenes/Sea.scene.json"));
        player = w.scene->FindRoot("Player");
        enemy = w.scene->FindRoot("Enemy");
        machine = enemy->GetComponent<EnemyStateMachine>();
        agent = enemy->GetComponent<kv::NavAgent>();
        cannon = enemy->Child(0).GetComponent<Combat::Cannon>();
        w.Step();  // patrol entered, and the first change back into patrol started
    }
    // GameManager is reset through a static call, so its state would otherwise outlive this
    // fixture and reach the next test.
    ~EnemyTiming() override { GameManager::ResetForTests(); }

    // States are compared by address. Once death has cleared the current state to null, both this
    // and InPatrol are false.
    bool InCombat() const { return machine->CurrentState() == machine->GetCombatState(); }
    bool InPatrol() const { return machine->CurrentState() == machine->GetPatrolState(); }
    /// Steps until the pending change has completed and no new one has started yet.
    void StepUntilNoChangePending() {
        // The bound of 400 frames is 10 s, over three times the longest delay, so a machine that
        // never completes fails the assertion instead of hanging. A fatal assertion leaves only
        // this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        for (int i = 0; i < 400 && !machine->DelayCompleted(); ++i) w.Step();
        ASSERT_TRUE(machine->DelayCompleted());
    }
    /// Steps until a change has just been started.
    void StepUntilChangeStarted() {
        // Waiting for a completed change first means the single step after it is the very frame in
        // which the next one starts, so callers can count delays from exactly there.
        ASSERT_NO_FATAL_FAILURE(StepUntilNoChangePending());
        w.Step();
        ASSERT_FALSE(machine->DelayCompleted());
    }
    // Uses the enemy's current heading, so the target starts dead ahead, a quarter turn from
    // abeam. The distances used, 4 and 6, are within the range of 10.
    void PutPlayerAhead(float distance) {
        player->Place().SetPosition(enemy->Place().Position() + enemy->Place().Forward() * distance);
    }
    void SendPlayerAway() { player->Place().SetPosition({0, 0, -80}); }
    // Signed angle in degrees, near 0 when the player lies abeam; hence the fabs where only its
    // size matters.
    float Beam() const { return CombatState::BeamAngle(enemy->Place(), player->Place().Position()); }
    /// Steps `frames` frames, each time checking `check` after the frame; returns false at the first failure.
    template <class F>
    bool StepChecking(int frames, F check) {
        // Stops stepping at the first failure, leaving the world at the failing frame; frame
        // counts that follow in the test are then no longer aligned.
        for (int i = 0; i < frames; ++i) {
            w.Step();
            if (!check()) return false;
        }
        return true;
    }

    // The database is built from the folder's path, so the folder must be declared first.
    // Destruction runs in reverse: world, database, then folder.
    kv::test::TempFolder folder;
    kv::AssetDatabase db;
    kv::test::TestWorld w{kFrame};
    kv::SceneObject* player = nullptr;
    kv::SceneObject* enemy = nullptr;
    EnemyStateMachine* machine = nullptr;
    kv::NavAgent* agent = nullptr;
    Combat::Cannon* cannon = nullptr;
};

struct EnterCase {
    const char* name;
    bool patrolChangePending;
    int framesInPatrol;  // after the player comes in range, before combat is entered
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

class EnemyTimingEnter : public EnemyTiming, public ::testing::WithParamInterface<EnterCase> {};

// With nothing pending, frame 1 starts the change, frames 1 to 10 are still patrol and frame 11
// enters combat. With a patrol change just started, it completes in frame 120, frame 121 starts
// the change to combat, and frame 131 enters it.
TEST_P(EnemyTimingEnter, CombatIsEnteredAQuarterSecondAfterTheChangeStarts) {
    const EnterCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StepUntilNoChangePending());
    if (c.patrolChangePending) {
        ASSERT_NO_FATAL_FAILURE(StepUntilChangeStarted());
    }
    ASSERT_TRUE(InPatrol());
    PutPlayerAhead(4);
    EXPECT_TRUE(StepChecking(c.framesInPatrol, [&] { return InPatrol(); }));
    w.Step();
    EXPECT_TRUE(InCombat());
    EXPECT_TRUE(agent->isStopped);
}

INSTANTIATE_TEST_SUITE_P(
    EnemyTiming, EnemyTimingEnter,
    ::testing::Values(
        // Seen in the next frame, entered 0.25 s after that.
        EnterCase{"NoChangePending", false, kCombatDelayFrames},
        // The pending 3 s change into patrol completes first; the next frame starts the change to combat.
        EnterCase{"PatrolChangeJustStarted", true, kPatrolDelayFrames + kCombatDelayFrames}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(EnemyTiming, TheEnemyStandsStillForThreeSecondsAfterTheTargetLeavesThenSailsOnToItsCheckpoint) {
    ASSERT_NO_FATAL_FAILURE(StepUntilNoChangePending());
    // Taken before the fight, to show later that re-entering patrol does not skip to another
    // checkpoint.
    const kv::Vec3 heading = agent->destination();
    PutPlayerAhead(4);
    for (int i = 0; i < 400 && !InCombat(); ++i) w.Step();
    ASSERT_TRUE(InCombat());
    w.Step(20);                  // braked to a standstill
    ASSERT_NO_FATAL_FAILURE(StepUntilNoChangePending());  // a re-entry into combat has just completed
    SendPlayerAway();
    const kv::Vec3 at = enemy->Place().Position();
    const kv::Quat facing = enemy->Place().Rotation();

    // The first of these 120 frames starts the change to patrol, so the last one is still combat
    // and the step after the loop enters patrol.
    EXPECT_TRUE(StepChecking(kPatrolDelayFrames, [&] { return InCombat() && agent->isStopped; }));
    EXPECT_LT(kv::Vec3::Distance(enemy->Place().Position(), at), 1e-3f) << "stood still";
    EXPECT_LT(kv::Quat::Angle(enemy->Place().Rotation(), facing), 0.01f) << "no turning without a target";
    w.Step();
    EXPECT_TRUE(InPatrol());
    EXPECT_FALSE(agent->isStopped);
    EXPECT_EQ(agent->destination(), heading) << "the checkpoint it was heading for";
    const float left = kv::Vec3::Distance(enemy->Place().Position(), heading);
    // One second at speed 2 covers up to 2 units; asking for only 0.5 leaves room for speeding up
    // and turning back from the fight.
    w.Step(40);
    EXPECT_LT(kv::Vec3::Distance(enemy->Place().Position(), heading), left - 0.5f);
}

struct DeathCase {
    const char* name;
    bool targetInRange;  // the pending change is into combat, else into patrol
    int delayFrames;
};

void PrintTo(const DeathCase& c, std::ostream* os) { *os << c.name; }

class EnemyTimingDeath : public EnemyTiming, public ::testing::WithParamInterface<DeathCase> {};

// Counting from the frame that started the change, the state into combat is null for frames 1 to
// 9, entered in frame 10 and cleared in frame 11. Into patrol the same happens at 119, 120 and
// 121.
TEST_P(EnemyTimingDeath, AChangeStartedBeforeDeathStillEntersItsStateAndTheNextFrameLeavesIt) {
    const DeathCase& c = GetParam();
    // Combat has to be reached first: the change awaited below is then a re-entry into combat, as
    // the player stays in range.
    if (c.targetInRange) {
        ASSERT_NO_FATAL_FAILURE(StepUntilNoChangePending());
        PutPlayerAhead(4);
        for (int i = 0; i < 400 && !InCombat(); ++i) w.Step();
        ASSERT_TRUE(InCombat());
    }
    ASSERT_NO_FATAL_FAILURE(StepUntilChangeStarted());
    const QuenlowGames::StateMachine::State* into =
        c.targetInRange ? static_cast<const QuenlowGames::StateMachine::State*>(machine->GetCombatState())
                        : machine->GetPatrolState();
    // 1000 damage against 100 hit points kills at once, while the change is still pending.
    enemy->GetComponent<EnemyHealth>()->TakeDamage(1000);

    EXPECT_TRUE(StepChecking(c.delayFrames - 1, [&] { return machine->CurrentState() == nullptr; }))
        << "left at the first death check";
    EXPECT_TRUE(agent->isStopped);
    w.Step();  // the pending change completes
    EXPECT_EQ(machine->CurrentState(), into);
    if (!c.targetInRange) {
        EXPECT_FALSE(agent->isStopped) << "patrol resumed the agent";
    }
    w.Step();
    EXPECT_EQ(machine->CurrentState(), nullptr);
    EXPECT_TRUE(agent->isStopped);
    // 130 frames outlast both delays, so a change started soon after death would have shown itself
    // as a non-null state.
    EXPECT_TRUE(StepChecking(kPatrolDelayFrames + 10, [&] { return machine->CurrentState() == nullptr; }))
        << "no change is started once dead";
}

INSTANTIATE_TEST_SUITE_P(EnemyTiming, EnemyTimingDeath,
                         ::testing::Values(DeathCase{"IntoPatrol", false, kPatrolDelayFrames},
                                           DeathCase{"IntoCombat", true, kCombatDelayFrames}),
                         [](const auto& p) { return std::string(p.param.name); });

class EnemyTimingTarget : public EnemyTiming, public ::testing::WithParamInterface<bool> {};

TEST_P(EnemyTimingTarget, ATargetInRangeIsTurnedAbeamAndAttackedOnlyWhileAfloat) {
    const bool sunk = GetParam();
    // Sunk before it comes into range, so the enemy never meets it afloat.
    if (sunk) player->GetComponent<Combat::Health>()->TakeDamage(1000);
    ASSERT_NO_FATAL_FAILURE(StepUntilNoChangePending());
    PutPlayerAhead(6);
    for (int i = 0; i < 40 && !InCombat(); ++i) w.Step();
    ASSERT_TRUE(InCombat());
    EXPECT_GT(Beam(), 60.0f) << "nearly dead ahead when combat begins";
    bool primed = false;
    // 80 frames are 2 s, enough for 180 degrees at 90 degrees a second, twice the quarter turn
    // needed. The flag gathers over all frames because a cannon primed in just one of them must
    // count.
    EXPECT_TRUE(StepChecking(80, [&] {
        primed = primed || cannon->TargetFound();
        return InCombat();
    }));
    EXPECT_LT(std::fabs(Beam()), 1.0f) << "turned until the target lies abeam";
    // A sunk target still draws the enemy into combat and is turned abeam; only the priming of the
    // cannon tells the two cases apart.
    EXPECT_EQ(primed, !sunk);
}

INSTANTIATE_TEST_SUITE_P(EnemyTiming, EnemyTimingTarget, ::testing::Values(false, true),
                         [](const auto& p) { return std::string(p.param ? "Sunk" : "Afloat"); });

}  // namespace
}  // namespace GameCore
