// Parts that the shipped templates carry and nothing else tested: a cone's range and opening from its
// ship's level and its colour fade, the level-up burst, a pickup's icon, and the cards that bring the
// saved statistics back when the game starts.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/engine_types.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/ui_image.h"
#include "game/combat/ship_combat_data.h"
#include "game/combat/view_cone/field_of_view_presenter.h"
#include "game/game_flow/game_manager.h"
#include "game/game_session.h"
#include "game/progression/enemy_experience_user.h"
#include "game/progression/player_experience_user.h"
#include "game/progression/ui_upgradable.h"
#include "game/progression/upgradable_ship.h"
#include "game/register_types.h"
#include "game/save_system/save_manager.h"
#include "game/skills/skill_collectible.h"
#include "game/skills/skill_data.h"
#include "tests/game/combat/combat_fixture.h"
#include "tests/support/test_world.h"

namespace {

using GameCore::LevelSystem::EnemyExperienceUser;
using GameCore::LevelSystem::UpgradableShip;
using QuenlowGames::SaveSystem::SaveManager;

// Loads the shipped templates and runs copies of them in a test world, so it checks the authored
// data and the code together. The save record and the game manager are global, which is why they
// are reset on both sides of each test.
class ShippedParts : public ::testing::Test {
protected:
    // Types are registered here, before a test body loads its first template.
    ShippedParts() : db(GameCore::GameSession::DefaultAssetsFolder()) {
        kv::RegisterEngineTypes();
        GameCore::RegisterGameTypes();
        SaveManager::ResetForTests();
        GameCore::GameManager::ResetForTests();
    }
    ~ShippedParts() override {
        SaveManager::ResetForTests();
        GameCore::GameManager::ResetForTests();
    }
    // Returns the loaded template itself, not a copy. What a test writes to it shows in the copies
    // spawned from it afterwards.
    kv::SceneObject& Root(const char* path) { return *db.LoadTemplate(path).root; }

    kv::test::TestWorld w;
    kv::AssetDatabase db;
};

// Spawns the same ship at three levels and compares its cones with the combat data of that level.
// Cones that kept their authored values would have the same range at every level.
TEST_F(ShippedParts, AnEnemysConesTakeTheRangeAndOpeningOfItsLevelNotTheAuthoredData) {
    kv::SceneObject& enemy = Root("templates/EnemyShip.template.json");
    auto* level = enemy.GetComponent<EnemyExperienceUser>();
    ASSERT_NE(level, nullptr);
    const int authoredLevel = level->StartingLevel();
    std::set<float> ranges;
    for (int l : {1, 4, 7}) {
        SCOPED_TRACE(l);
        // Written to the template before spawning, so that the copy already has the level when its
        // components start.
        combat_test::SetField(*level, "startingLevel", l);
        // The ships stand at x 10, 40 and 70, since the earlier ones stay in the world.
        kv::SceneObject& ship = kv::Spawn(enemy, kv::Vec3{10.0f * static_cast<float>(l), 0, 0}, kv::Quat::Identity());
        // The cones are read only after a frame has run, which gives the ship time to set them up
        // from its level.
        w.Step();
        const ShipCombatData* data = ship.GetComponent<UpgradableShip>()->GetShipCombatData();
        ASSERT_NE(data, nullptr);
        const auto cones = ship.GetComponentsInChildren<GameCore::FieldOfViewPresenter>();
        ASSERT_EQ(cones.size(), 2u) << "one each side";
        for (const auto* cone : cones) {
            EXPECT_FLOAT_EQ(cone->viewRadius, data->Range());
            EXPECT_FLOAT_EQ(cone->viewAngle, data->Angle());
        }
        // One cone is enough for the set, as both were just compared with the same data.
        ranges.insert(cones[0]->viewRadius);
    }
    EXPECT_GT(ranges.size(), 1u) << "the levels' ranges differ, so the level's data was read";
    combat_test::SetField(*level, "startingLevel", authoredLevel);
}

// Samples the colour at rest, one frame into the fade and after two seconds. The early sample is
// what tells a fade from a switch.
TEST_F(ShippedParts, AConeFadesToItsDetectedColourAndBackOverItsTransitionTime) {
    kv::SceneObject& ship = kv::Spawn(Root("templates/EnemyShip.template.json"), kv::Vec3{}, kv::Quat::Identity());
    w.Step(3);  // drawn at the end of its first frame
    auto* cone = ship.GetComponentInChildren<GameCore::FieldOfViewPresenter>();
    ASSERT_NE(cone, nullptr);
    auto* look = cone->Owner().GetComponentInChildren<kv::MeshRenderer>();
    ASSERT_NE(look, nullptr);
    const kv::Rgba idle = look->Color();
    // Only starts the change; the colour itself moves as the world is stepped.
    cone->UpdateMaterial(true);
    w.Step();
    const kv::Rgba early = look->Color();
    w.StepSeconds(2);
    const kv::Rgba detected = look->Color();
    EXPECT_FALSE(detected == idle) << "the detected colour differs from the idle one";
    EXPECT_FALSE(early == detected) << "faded, not switched";
    cone->UpdateMaterial(false);
    w.StepSeconds(2);
    // Exact equality, so the fade has to end on the idle colour itself and not merely close to it.
    EXPECT_TRUE(look->Color() == idle) << "and back";
}

TEST_F(ShippedParts, ALevelUpBurstsTheSparksOnThePlayersShip) {
    kv::SceneObject& ship = kv::Spawn(Root("templates/PlayerShip.template.json"), kv::Vec3{}, kv::Quat::Identity());
    w.Step();
    kv::SceneObject* burst = ship.FindChild("LevelUpBurst");
    ASSERT_NE(burst, nullptr);
    auto* sparks = burst->GetComponent<kv::ParticleSystem>();
    ASSERT_NE(sparks, nullptr);
    // Spawning alone must not start the burst, or the check after the level-up would prove
    // nothing.
    EXPECT_FALSE(sparks->IsPlaying());
    auto* xp = ship.GetComponent<PlayerExperienceUser>();
    // One point short of the first requirement, then one more: if it were 10, the gains would be 9
    // and 1. Reaching the requirement exactly is enough to level up. This counts on the ship
    // starting with no experience.
    xp->Gain(xp->GetLevelRequirement()->ExperienceRequired().at(0) - 1);
    w.Step();
    EXPECT_FALSE(sparks->IsPlaying()) << "a gain short of the level";
    xp->Gain(1);
    w.Step();
    EXPECT_TRUE(sparks->IsPlaying()) << "the level-up";
}

TEST_F(ShippedParts, APickupShowsTheIconOfTheSkillItWasGiven) {
    std::set<std::string> seen;
    // Twelve pickups, because one alone could not show that the skills vary. The test asks only
    // for more than one icon among them, not for every skill.
    for (int i = 0; i < 12; ++i) {
        kv::SceneObject& pickup =
            kv::Spawn(Root("templates/SkillPickup.template.json"), kv::Vec3{3.0f * static_cast<float>(i), 0, 0}, kv::Quat::Identity());
        w.Step();
        auto* skill = pickup.GetComponent<SkillCollectible>();
        ASSERT_NE(skill, nullptr);
        ASSERT_NE(skill->Data(), nullptr);
        // Stays empty when no image carries the skill's sprite, so the comparison below fails and
        // prints the sprite that was expected.
        std::string shown;
        for (auto* image : pickup.GetComponentsInChildren<kv::UiImage>()) {
            if (image->sprite == skill->Data()->Sprite()) shown = image->sprite;
        }
        EXPECT_EQ(shown, skill->Data()->Sprite()) << "its icon is its skill's";
        // Needed besides the match above, which would also hold if the skill's own sprite were the
        // empty one.
        EXPECT_NE(shown, "sprites/skill_empty.png");
        seen.insert(shown);
    }
    EXPECT_GT(seen.size(), 1u) << "pickups are given different skills, each with its own icon";
}

// The card copies the saved value when the game starts and does not follow the record after that.
// Each part of the test changes the record first and then looks at whether the card took it over.
TEST_F(ShippedParts, TheCardsBringTheSavedStatisticsBackWhenTheGameStarts) {
    kv::SceneObject& ship = kv::Spawn(Root("templates/PlayerShip.template.json"), kv::Vec3{}, kv::Quat::Identity());
    kv::SceneObject& cards = kv::Spawn(Root("templates/cards/DamageCard.template.json"));
    // Lets the card start up before the record is changed, so that its own start cannot be what
    // picks up 17.5.
    w.Step();
    auto* card = cards.GetComponent<UIUpgradable>();
    ASSERT_NE(card, nullptr);
    SaveManager::Data().playerDamage = 17.5f;
    EXPECT_NE(card->currentValue(), 17.5f) << "nothing reads the record by itself";
    GameCore::GameManager::GameStart();
    EXPECT_FLOAT_EQ(card->currentValue(), 17.5f) << "the game's start loads it";
    cards.SetActive(false);
    // A value different from the one already loaded; with 17.5 again, a card that still listened
    // would go unnoticed.
    SaveManager::Data().playerDamage = 20;
    GameCore::GameManager::GameStart();
    EXPECT_FLOAT_EQ(card->currentValue(), 17.5f) << "a disabled card listens no more";
    (void)ship;
}

}  // namespace
