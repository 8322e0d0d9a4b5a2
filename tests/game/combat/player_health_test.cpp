// PlayerHealth: regeneration out of combat on its own timing, and a sinking that fails the level once.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/game/combat/combat_fixture.h"
#include "engine/core/time.h"
#include "engine/services/publishing.h"
#include "game/combat/player_combat_controller.h"
#include "game/combat/player_health.h"
#include "game/game_flow/game_manager.h"

namespace {

using combat_test::SetField;
using GameCore::GameManager;
using GameCore::Combat::PlayerCombatController;

// Fixture with a player and one enemy in a small world. The enemy never leaves range, so whether
// the player is in combat depends only on the attack switch.
class PlayerHealthTest : public ::testing::Test {
protected:
    PlayerHealthTest()
        : playerData(combat_test::MakeHealthData(100)),
          enemyData(combat_test::MakeHealthData(40)),
          combat(combat_test::MakeCombatData({.range = 12})),
          notices(std::make_shared<kv::RecordingBackend>()) {
        // The game manager and the publishing service are shared by all tests in the process, so
        // both are reset before and after each one.
        GameManager::ResetForTests();
        kv::PublishingSdk::Instance().ResetForTests();
        // Set after the reset, which could otherwise drop it. The fixture keeps its own share of
        // the backend to read the recorded entries.
        kv::PublishingSdk::Instance().SetBackend(notices);
        kv::SceneObject& ship = w.Create("Player");
        ship.SetLayer(kv::Layers::NameToLayer("Player"));
        ship.AddComponent<kv::SphereCollider>();
        controller = &ship.AddComponent<PlayerCombatController>();
        // Filled in before the first step, so the controller already has its data when it starts.
        SetField(controller->CombatController(), "combatData", kv::Ref<ShipCombatData>(combat.get()));
        health = &combat_test::AddHealth<PlayerHealth>(ship, *playerData);
        // Six units from the player, half of the attack range of 12.
        combat_test::AddShip(w, "Enemy", {0, 0, 6}, *enemyData);
        w.Step();
    }
    ~PlayerHealthTest() override {
        GameManager::ResetForTests();
        kv::PublishingSdk::Instance().ResetForTests();
    }
    /// In combat while attacks are allowed: the enemy stays in range throughout.
    void SetInCombat(bool inCombat) { controller->CombatController().SetCanAttack(inCombat); }

    kv::test::TestWorld w;
    std::unique_ptr<DamageableData> playerData, enemyData;
    std::unique_ptr<ShipCombatData> combat;
    std::shared_ptr<kv::RecordingBackend> notices;
    // Both pointers refer to components of the ship in the world; the fixture doesn't own them.
    PlayerCombatController* controller = nullptr;
    PlayerHealth* health = nullptr;
};

TEST_F(PlayerHealthTest, RegeneratesOnItsOwnTimingAcrossShortFights) {
    struct Case {
        const char* what;
        double combatFrom, combatUntil;  // seconds after the first start of regeneration
        // Also in seconds after that first start. In the last row the check at 2 s ends the
        // routine, the fight stops at 3 s, the next frame starts a new routine, and its own wait
        // of 2 s follows: about 5.017 s.
        double firstHeal;
    };
    const double frame = 1.0 / 60.0;
    const Case cases[] = {
        // The fight lies between two checks of the routine, so nothing interrupts it.
        {"a fight from 1 s to 1.5 s goes unnoticed", 1.0, 1.5, 2.0},
        {"a fight from the start that is over by the check goes unnoticed too", 0.0, 1.9, 2.0},
        // The routine ends at that check; the next one starts in the first frame out of combat.
        {"a fight still on at the 2 s check ends the routine", 1.0, 3.0, 3.0 + frame + 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Half of the maximum leaves room for every heal in the case, so the clamp at 100 can't
        // hide one.
        health->SetCurrentHealth(50);
        SetInCombat(true);
        w.Step(3);
        ASSERT_FALSE(health->IsHealing());
        std::vector<double> heals;
        // The id is kept because the handler refers to a vector local to this pass; it has to be
        // unsubscribed before the vector goes.
        auto id = health->onHeal.Subscribe([&heals](int) { heals.push_back(kv::Time::GameTime()); });

        SetInCombat(false);
        w.Step();
        ASSERT_TRUE(health->IsHealing());
        const double start = kv::Time::GameTime();
        // The extra 1.2 s covers the first heal and those 0.5 s and 1.0 s later, but ends before a
        // fourth at 1.5 s.
        while (kv::Time::GameTime() - start < c.firstHeal + 1.2) {
            // Time is a sum of frames and may fall a hair short of a limit such as 1.5, so the
            // comparisons below allow 1e-9.
            const double t = kv::Time::GameTime() - start;
            // Flipped before the frame whose update first sees the new state.
            SetInCombat(t + 1e-9 >= c.combatFrom && t + 1e-9 < c.combatUntil);
            w.Step();
        }
        ASSERT_GE(heals.size(), 3u);
        // The first heal may land a frame off, as it falls on whole frames. The gaps after it are
        // 30 frames each, hence the much tighter tolerance.
        EXPECT_NEAR(heals[0] - start, c.firstHeal, 1.5 * frame);
        EXPECT_NEAR(heals[1] - heals[0], 0.5, 1e-6) << "then every half second";
        EXPECT_NEAR(heals[2] - heals[1], 0.5, 1e-6);
        // One point per heal.
        EXPECT_EQ(health->CurrentHealth(), 50 + static_cast<int>(heals.size()));
        health->onHeal.Unsubscribe(id);
        SetInCombat(true);
        // 40 frames are about 0.67 s, longer than the half second between checks, so the next case
        // begins with no routine running.
        w.Step(40);  // the routine ends at its next check
    }
}

TEST_F(PlayerHealthTest, AtFullHealthTheRoutineRunsOnAndHealsNothing) {
    int heals = 0;
    health->onHeal.Subscribe([&heals](int) { ++heals; });
    SetInCombat(false);
    // Long enough for the first wait of 2 s and several half-second checks after it.
    w.StepSeconds(4);
    EXPECT_TRUE(health->IsHealing());
    EXPECT_EQ(heals, 0);
    EXPECT_EQ(health->CurrentHealth(), 100);
}

TEST_F(PlayerHealthTest, SinkingFailsTheLevelOnceHoweverManyHitsFollow) {
    int fails = 0, overs = 0;
    GameManager::OnLevelFail.Subscribe([&fails] { ++fails; });
    GameManager::OnLevelOver.Subscribe([&overs] { ++overs; });
    // 100 - 60 leaves 40, so the level goes on; the next hit of 45 sinks the ship at -5.
    health->TakeDamage(60);
    EXPECT_EQ(fails, 0);
    health->TakeDamage(45);
    EXPECT_EQ(fails, 1);
    // Ten more hits take the points from -5 to -105, and the steps after them give anything
    // delayed time to show. Neither may bring a second fail, level end or notice.
    for (int i = 0; i < 10; ++i) health->TakeDamage(10);
    w.Step(5);
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(overs, 1);
    EXPECT_EQ(health->CurrentHealth(), -105);
    ASSERT_EQ(notices->entries.size(), 1u);
    EXPECT_EQ(notices->entries[0].kind, "level_failed");
}

}  // namespace
