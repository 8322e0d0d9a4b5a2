// Kill rewards and pickups: an enemy's sinking and its dropped box (shipped templates), and the player's
// magnet (ships and boxes built in code, plus the shipped player ship).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/combat/combat_fixture.h"
#include "engine/assets/asset_database.h"
#include "engine/engine_types.h"
#include "engine/physics/sphere_collider.h"
#include "game/ai/enemy_health.h"
#include "game/combat/rewards/box_collectible.h"
#include "game/combat/cannon.h"
#include "game/combat/rewards/enemy_kill_behaviour.h"
#include "game/combat/rewards/player_collector.h"
#include "game/game_flow/game_manager.h"
#include "game/game_session.h"
#include "game/progression/level_requirement.h"
#include "game/progression/player_experience_user.h"
#include "game/register_types.h"
#include "game/save_system/save_manager.h"

namespace {

using combat_test::SetField;
using QuenlowGames::SaveSystem::SaveManager;

// Times in these tests become whole frame counts: 0.5 s is 25 frames and 5.5 s is 275.
constexpr double kFrame = 0.02;  // exactly one physics step per frame

/// Notes where each copy of its object is placed when it is created.
class SpawnProbe : public kv::Component {
    KV_COMPONENT(SpawnProbe)
public:
    static void Describe(kv::Schema<SpawnProbe>&) {}
    // Recorded at creation, before any later update could move or turn the copy.
    void OnCreate() override { seen.push_back({Place().Position(), Place().Rotation()}); }

    struct Seen {
        kv::Vec3 position;
        kv::Quat rotation;
    };
    // Static, so a test can read what copies noted without having to find them. It outlives each
    // test and must be cleared before use.
    inline static std::vector<Seen> seen;
};

// The tolerance holds for each axis by itself, not for the distance between the points.
void ExpectNear(kv::Vec3 actual, kv::Vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// The shipped templates in a world stepped one physics step per frame.
class RewardsShipped : public ::testing::Test {
protected:
    RewardsShipped() : db(GameCore::GameSession::DefaultAssetsFolder()) {
        // Types are registered here, before a test loads its first template through Root.
        kv::RegisterEngineTypes();
        GameCore::RegisterGameTypes();
        SaveManager::ResetForTests();
        GameCore::GameManager::ResetForTests();
        SpawnProbe::seen.clear();
    }
    ~RewardsShipped() override {
        SaveManager::ResetForTests();
        GameCore::GameManager::ResetForTests();
    }
    // Hands out the database's own template, not a copy, so a change made to it shows in
    // everything spawned from it later.
    kv::SceneObject& Root(const char* path) { return *db.LoadTemplate(path).root; }

    kv::test::TestWorld w{kFrame};
    kv::AssetDatabase db;
};

// Follows one sinking frame by frame, checking just before and just after each moment that
// matters. The second pass repeats it with a part already gone.
TEST_F(RewardsShipped, AnEnemyDiesPartsOffAtOnceBoxHalfASecondLaterBelowItShipGoneAfterFiveAndAHalf) {
    struct Case {
        const char* name;
        bool leftCannonDestroyedFirst;  // a destroyed entry of the parts list is skipped
    };
    for (const Case& c : {Case{"all parts", false}, Case{"a part destroyed before", true}}) {
        SCOPED_TRACE(c.name);
        SpawnProbe::seen.clear();
        kv::SceneObject& boxTemplate = Root("templates/ExperienceBox.template.json");
        // The probe goes on the template so that the dropped copy carries it. The template keeps
        // it for the second pass, hence the check against adding another.
        if (!boxTemplate.GetComponent<SpawnProbe>()) boxTemplate.AddComponent<SpawnProbe>();
        // The ship stands away from the origin and is turned by 70 degrees, so a box left at the
        // origin or given the ship's heading would be noticed.
        kv::SceneObject& enemy =
            kv::Spawn(Root("templates/EnemyShip.template.json"), kv::Vec3{4, 0, 7}, kv::Quat::Euler(0, 70, 0));
        // A reference like this turns empty once its object is destroyed, which is how the test
        // sees the end of the ship and its parts.
        kv::Ref<kv::SceneObject> ship(&enemy);
        std::vector<kv::Ref<kv::SceneObject>> parts;
        for (auto* cannon : enemy.GetComponentsInChildren<GameCore::Combat::Cannon>()) parts.emplace_back(&cannon->Owner());
        ASSERT_EQ(parts.size(), 2u);
        w.Step();  // started
        // Destroyed after the start and before the death, so the kill meets an entry whose object
        // is gone.
        if (c.leftCannonDestroyedFirst) kv::DestroyNow(*parts[0]);
        // The first pass leaves its box in the world, so the second has to count from what is
        // already there.
        const size_t boxesBefore = kv::Runtime::Current().FindAll<BoxCollectible>().size();

        enemy.GetComponent<EnemyHealth>()->TakeDamage(1e6f);
        for (const auto& part : parts) {
            if (part) {
                EXPECT_FALSE(part->ActiveSelf()) << "switched off at death";
            }
        }
        // Makes sure that the loop above skipped a part only in the pass that destroyed one.
        EXPECT_EQ(parts[0].Get() == nullptr, c.leftCannonDestroyedFirst);

        w.Step(24);  // 0.48 s
        EXPECT_TRUE(SpawnProbe::seen.empty());
        // Read one step before the drop; the box is expected 0.1 below this point.
        const kv::Vec3 shipAt = enemy.Place().Position();
        w.Step();  // 0.5 s
        ASSERT_EQ(SpawnProbe::seen.size(), 1u);
        ExpectNear(SpawnProbe::seen[0].position, shipAt + kv::Vec3{0, -0.1f, 0}, 1e-4f);
        EXPECT_LT(kv::Quat::Angle(SpawnProbe::seen[0].rotation, kv::Quat::Identity()), 0.01f) << "no rotation";
        auto boxes = kv::Runtime::Current().FindAll<BoxCollectible>();
        ASSERT_EQ(boxes.size(), boxesBefore + 1);
        // Takes the last box listed as the newest, since one from the first pass may come before
        // it.
        EXPECT_EQ(boxes.back()->ExpValue(), 40) << "droppedXpValue";

        // 25 steps have run since the death, so 249 more make 274, one short of the end: 0.5 s
        // until the drop plus 5 s of sinking is 275 steps.
        w.Step(274 - 25);  // 5.48 s after death
        EXPECT_TRUE(ship) << "sinking still running";
        w.Step();  // 5.5 s
        EXPECT_FALSE(ship) << "destroyed at the end of the sinking";
        // Another second, in which a repeated drop would show.
        w.Step(50);
        EXPECT_EQ(SpawnProbe::seen.size(), 1u) << "one box per enemy";
        EXPECT_EQ(kv::Runtime::Current().FindAll<BoxCollectible>().size(), boxesBefore + 1);
        EXPECT_EQ(w.log.Count(kv::LogLevel::Error), 0u);
    }
}

TEST_F(RewardsShipped, AnEnemyWithoutABoxTemplateSinksAndDropsNothing) {
    kv::SceneObject& enemy = kv::Spawn(Root("templates/EnemyShip.template.json"), kv::Vec3{4, 0, 7}, kv::Quat::Identity());
    kv::Ref<kv::SceneObject> ship(&enemy);
    // Emptied on the spawned enemy only, so the shared template keeps its box for other tests.
    SetField(*enemy.GetComponent<EnemyKillBehaviour>(), "boxToDrop", kv::Ref<BoxCollectible>());
    w.Step();
    const size_t boxesBefore = kv::Runtime::Current().FindAll<BoxCollectible>().size();
    enemy.GetComponent<EnemyHealth>()->TakeDamage(1e6f);
    // 300 steps are 6 s, beyond the 5.5 s that a kill takes from death to removal.
    w.Step(300);  // past the drop and the whole sinking
    EXPECT_FALSE(ship) << "sunk as usual";
    EXPECT_EQ(kv::Runtime::Current().FindAll<BoxCollectible>().size(), boxesBefore);
    EXPECT_EQ(w.log.Count(kv::LogLevel::Error), 0u);
}

// The pull lasts 0.05 s, which is two and a half frames, so the box must survive two steps and be
// gone after the third.
TEST_F(RewardsShipped, ThePlayerShipTakesABoxsExperienceWhenThePullEndsAndTheBoxIsDestroyed) {
    kv::SceneObject& player = kv::Spawn(Root("templates/PlayerShip.template.json"), kv::Vec3{0, 0, 0}, kv::Quat{});
    w.Step();
    auto* user = player.GetComponent<PlayerExperienceUser>();
    ASSERT_NE(user, nullptr);
    // The check at the end is relative to this value, so it doesn't depend on how much experience
    // the player starts with.
    const int before = user->Experience();
    const int level = user->Level();
    BoxCollectible& box = *kv::Spawn(Root("templates/ExperienceBox.template.json"), kv::Vec3{3, -0.5f, 1}, kv::Quat{})
                               .GetComponent<BoxCollectible>();
    // Sets its own value, so the result doesn't rest on the one in the template.
    box.SetExpValue(23);
    kv::Ref<BoxCollectible> boxRef(&box);

    w.Step();  // reached and pulled
    ASSERT_TRUE(boxRef);
    EXPECT_TRUE(box.IsCollected());
    w.Step();  // 0.04 s of a 0.05 s pull
    ASSERT_TRUE(boxRef);
    EXPECT_EQ(user->Experience(), before);
    w.Step();
    EXPECT_FALSE(boxRef) << "destroyed once its experience is given";
    // Checked along with the experience, because the plain sum below holds only while no level is
    // gained.
    EXPECT_EQ(user->Level(), level);
    EXPECT_EQ(user->Experience(), before + 23);
    // The save data must show the gain as well, without a separate save call from the test.
    EXPECT_EQ(SaveManager::Data().playerExp, before + 23);
}

/// A collector ship and boxes built in code; the collector has no collider of its own.
class RewardsMagnet : public ::testing::Test {
protected:
    RewardsMagnet() : boxTemplate(kv::SceneObject::CreateDetached("Box")) {
        SaveManager::ResetForTests();
        // The layers have to be loaded before the name is looked up on the next line.
        kv::Layers::LoadDefaults();
        boxTemplate->SetLayer(kv::Layers::NameToLayer("Pickup"));
        auto& sphere = boxTemplate->AddComponent<kv::SphereCollider>();
        // A trigger reports overlaps without pushing the ship away.
        sphere.SetTrigger(true);
        sphere.SetRadius(0.5f);
        boxTemplate->AddComponent<BoxCollectible>();
        // The tests hand out at most 78 points, so experience remains a plain sum.
        SetField(requirement, "experienceRequired", std::vector<int>{1000000});  // no level-up
    }
    ~RewardsMagnet() override { SaveManager::ResetForTests(); }

    // The template is local and goes when the function returns; the spawned copy lives on in the
    // world. The requirement is set on the template first, so the copy has it from its creation.
    kv::SceneObject& SpawnCollector(bool withExperienceUser) {
        auto tmpl = kv::SceneObject::CreateDetached("Ship");
        tmpl->AddComponent<PlayerCollector>();
        if (withExperienceUser) {
            auto& user = tmpl->AddComponent<PlayerExperienceUser>();
            SetField(user, "levelRequirement", kv::Ref<GameCore::LevelSystem::LevelRequirement>(&requirement));
        }
        return kv::Spawn(*tmpl, kv::Vec3{0, 0, 0}, kv::Quat::Identity());
    }
    // Spawning by component gives back the same component on the new copy, so the value set here
    // leaves the template as it was.
    BoxCollectible& SpawnBox(kv::Vec3 at, int expValue) {
        auto& box = kv::Spawn(*boxTemplate->GetComponent<BoxCollectible>(), at, kv::Quat::Identity());
        box.SetExpValue(expValue);
        return box;
    }

    kv::test::TestWorld w{kFrame};
    std::unique_ptr<kv::SceneObject> boxTemplate;
    GameCore::LevelSystem::LevelRequirement requirement;
};

TEST_F(RewardsMagnet, TwelvePickupsInRangeTenAreTakenInOneStepTheOthersLater) {
    kv::SceneObject& ship = SpawnCollector(true);
    std::vector<kv::Ref<BoxCollectible>> boxes;
    int total = 0;
    // Boxes stand in a circle of radius 3, 30 degrees apart, all equally far from the ship, so
    // distance cannot decide which are taken first. They are worth 1 to 12 points, 78 together.
    for (int i = 0; i < 12; ++i) {
        const float angle = static_cast<float>(i) * 30.0f;
        boxes.emplace_back(&SpawnBox(kv::Quat::Euler(0, angle, 0) * kv::Vec3{0, 0, 3}, i + 1));
        total += i + 1;
    }
    w.Step();
    std::vector<bool> collected;
    for (const auto& b : boxes) collected.push_back(b->IsCollected());
    // The query reports the first ten colliders in creation order.
    EXPECT_EQ(collected, (std::vector<bool>{true, true, true, true, true, true, true, true, true, true, false, false}));

    // 0.2 s is enough for the first ten to be pulled in and destroyed, which leaves room in the
    // query for the last two and their own pull of 0.05 s.
    w.Step(10);
    for (const auto& b : boxes) EXPECT_FALSE(b) << "every box reached, pulled in and destroyed";
    // The sum is wrong if a single box is missed or gives twice.
    EXPECT_EQ(ship.GetComponent<PlayerExperienceUser>()->Experience(), total) << "each box gives once";
}

TEST_F(RewardsMagnet, ABoxTakenByAShipWithoutExperienceStaysCollectedAndIsNeverPulledAgain) {
    kv::SceneObject& ship = SpawnCollector(false);
    BoxCollectible& box = SpawnBox({2, 0, 0}, 20);
    kv::Ref<BoxCollectible> boxRef(&box);
    w.Step();
    EXPECT_TRUE(box.IsCollected());
    w.Step(5);  // the 0.05 s pull is over
    ASSERT_TRUE(boxRef);
    // The pull has run to its end at the ship's position and shrunk the box to a tenth, though
    // nobody took the experience.
    ExpectNear(box.Place().Position(), {0, 0, 0}, 1e-4f);
    EXPECT_NEAR(box.Place().LocalScale().x, 0.1f, 1e-5f);

    // The ship moves on but keeps the box in range: a second pull would bring it to the new place.
    ship.Place().SetPosition({1.5f, 0, 0});
    // 0.5 s, ten times the length of a pull, so a second one would have moved the box to the ship
    // at 1.5.
    w.Step(25);
    ASSERT_TRUE(boxRef) << "never destroyed";
    EXPECT_TRUE(box.IsCollected());
    ExpectNear(box.Place().Position(), {0, 0, 0}, 1e-4f);
    // A ship that cannot take experience is an accepted case, not an error.
    EXPECT_EQ(w.log.Count(kv::LogLevel::Error), 0u);
}

}  // namespace
