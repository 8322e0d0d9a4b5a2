// The life of a skill from the pickup to its last use: spawners, the random pick, collection by the
// player's magnet, and the use counts kept in the skill assets.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/skills/random_skill_picker.h"
#include "game/skills/skill_collectible.h"
#include "game/skills/skill_spawner.h"
#include "tests/game/skills/skill_test_support.h"

namespace skills_test {
namespace {

// Follows pickups, spawners and skill assets through their events, with frames of 0.02 s standing
// in for waiting time. A spawner makes a pickup, the pickup holds a randomly picked skill, and
// collecting it hands that skill to the ship's SkillUser before the pickup reports and is
// destroyed. Use counts live in the skill assets themselves, so they are shared by whoever uses
// the asset and are reset by a pick or by a new owner. Tests therefore change an asset or template
// first and spawn the copies afterwards.
constexpr const char* kSpawner = "templates/SkillSpawner.template.json";
constexpr const char* kPickup = "templates/SkillPickup.template.json";
constexpr const char* kMissile = "data/skills/Missile.asset.json";

class SkillFramework : public SkillsBench {};

TEST_F(SkillFramework, ACollectedPickupPicksOnceThenReportsThenGoesAndItsSpawnerReplacesItAfterTheWait) {
    kv::SceneObject& ship = SpawnPlayer();
    // Changed on the template before spawning, so the copy starts with a wait of 3 s.
    SetField(*Template(kSpawner).GetComponent<SkillSpawner>(), "timeToWait", 3.0f);
    SkillSpawner& spawner = *SpawnAt(kSpawner, {20, 0, 0}).GetComponent<SkillSpawner>();
    // The Ref turns false once the pickup is destroyed, which lets the journal and the later
    // checks ask whether it is still there.
    kv::Ref<SkillCollectible> first(spawner.Current());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Owner().Parent(), &spawner.Owner()) << "spawned as the spawner's child";
    w.Step();

    std::vector<std::string> journal;
    ship.GetComponent<SkillUser>()->OnSkillPicked.Subscribe(ship, [&](SkillData& d) {
        journal.push_back("picked " + d.Name() + (first ? " (pickup still there)" : ""));
    });
    first->onCollected.Subscribe([&] { journal.push_back("collected"); });
    // The pickup is the spawner's child and moves along with it.
    spawner.Place().SetPosition({3, 0, 0});  // into the magnet's reach
    w.Step(5);
    // Exactly two entries: one pick and one report, with no repeat in the frames that follow the
    // contact.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].rfind("picked ", 0), 0u);
    EXPECT_NE(journal[0].find("(pickup still there)"), std::string::npos);
    EXPECT_EQ(journal[1], "collected");
    EXPECT_FALSE(first) << "destroyed after reporting";
    EXPECT_EQ(spawner.Current(), nullptr);

    // With the 5 frames above this makes at most 2.9 s since the collection, just short of the 3 s
    // wait. The 10 frames further down carry it past the end.
    w.Step(140);  // 2.9 s after the collection
    EXPECT_EQ(spawner.Current(), nullptr);
    EXPECT_TRUE(spawner.Owner().GetComponentsInChildren<SkillCollectible>().empty());
    spawner.Place().SetPosition({40, 0, 0});  // out of reach, so the new one stays
    w.Step(10);
    ASSERT_NE(spawner.Current(), nullptr);
    EXPECT_EQ(spawner.Owner().GetComponentsInChildren<SkillCollectible>().size(), 1u) << "exactly one new pickup";
    EXPECT_NE(spawner.Current()->Data(), nullptr) << "its skill chosen anew at creation";
    // 10 s is more than three waits, so a spawner that kept counting while its pickup was still
    // there would have made more.
    w.Step(500);
    EXPECT_EQ(spawner.Owner().GetComponentsInChildren<SkillCollectible>().size(), 1u);
    EXPECT_EQ(w.log.Count(kv::LogLevel::Error), 0u);
}

TEST_F(SkillFramework, TheSpawnersWaitStandsStillWithTimeAndEndsWithItsObject) {
    struct Case {
        const char* name;
        bool frozen;
        bool deactivated;
        bool expectReplacement;
    };
    for (const Case& c : {Case{"running", false, false, true}, Case{"time scale 0", true, false, false},
                          Case{"spawner deactivated during the wait", false, true, false}}) {
        SCOPED_TRACE(c.name);
        SkillSpawner& spawner = *SpawnAt(kSpawner, {50, 0, 50}).GetComponent<SkillSpawner>();
        w.Step();
        // Reporting comes before destroying, the same order as in a real collection. The next line
        // still needs Current() to return the old pickup.
        spawner.Current()->onCollected.Raise();  // as a collection does
        kv::Destroy(spawner.Current()->Owner());
        // Set once the wait has begun: with no scaled time passing, the wait never ends.
        if (c.frozen) kv::Time::SetTimeScale(0);
        w.Step(5);
        if (c.deactivated) {
            // The spawner is off for 5 frames only and then back on, so the missing replacement
            // shows that the wait was dropped and does not resume.
            spawner.Owner().SetActive(false);
            w.Step(5);
            spawner.Owner().SetActive(true);
        }
        w.Step(16 * 50);  // 16 s of frames
        EXPECT_EQ(spawner.Current() != nullptr, c.expectReplacement);
        // The time scale is global, so it is put back before the next row.
        kv::Time::SetTimeScale(1);
        kv::Destroy(spawner.Owner());
        w.Step();
    }
}

TEST_F(SkillFramework, UseCountsRunFromTheFullRateDownToSpentAndAPickRestoresThem) {
    SpawnPlayer();
    auto& missile = Asset<SkillBehaviour>(kMissile);
    SetField(missile, "repeatRate", 3);
    auto& data = Asset<SkillData>("data/skills/MissileSkill.asset.json");
    SkillUser& user = *kv::FindFirst<SkillUser>();

    user.PickSkill(data);
    struct Step {
        int remaining;
        bool spent;
    };
    EXPECT_EQ(missile.GetRemainingRepeatRate(), 3);
    EXPECT_FALSE(missile.CheckIfDied());
    // With 3 uses the skill is spent at exactly 0. A fourth use gives -1, which no longer counts
    // as spent, so a caller has to ask after each use.
    for (const Step& s : {Step{2, false}, Step{1, false}, Step{0, true}, Step{-1, false}}) {
        missile.OnSkillUsed();
        EXPECT_EQ(missile.GetRemainingRepeatRate(), s.remaining);
        EXPECT_EQ(missile.CheckIfDied(), s.spent) << "spent means exactly repeatRate uses";
    }
    missile.OnSkillUsed();
    // The count stands at -2 after five uses. A result of 3 shows that the pick sets the count;
    // adding the rate would give 1.
    user.PickSkill(data);  // the same skill again
    EXPECT_EQ(missile.GetRemainingRepeatRate(), 3);
}

TEST_F(SkillFramework, TheShipGivesEveryOwnedSkillItsUserAndAFreshCountAtCreation) {
    auto& mine = Asset<SkillBehaviour>("data/skills/Mine.asset.json");
    // Makes the mine's count differ from its full rate, so the check below cannot pass unless
    // creating the ship resets it.
    mine.OnSkillUsed();  // counts survive in the shared asset until a user initialises them
    kv::SceneObject& ship = SpawnPlayer();
    for (const char* path : {"data/skills/Dash.asset.json", "data/skills/Mine.asset.json", kMissile}) {
        SCOPED_TRACE(path);
        auto& skill = Asset<SkillBehaviour>(path);
        EXPECT_EQ(skill.User(), ship.GetComponent<SkillUser>());
        EXPECT_EQ(skill.GetRemainingRepeatRate(), GetField<int>(skill, "repeatRate"));
    }
}

TEST_F(SkillFramework, TheRandomPickIsUniformOverTheAuthoredSkills) {
    auto& picker = *Template(kPickup).GetComponent<RandomSkillPicker>();
    const auto authored = GetField<std::vector<kv::Ref<SkillData>>>(picker, "skills");
    // The rows take the first one or three entries, so the list must hold three.
    ASSERT_EQ(authored.size(), 3u);
    struct Case {
        const char* name;
        size_t count;
    };
    for (const Case& c : {Case{"one entry", 1}, Case{"three entries", 3}}) {
        SCOPED_TRACE(c.name);
        std::vector<kv::Ref<SkillData>> skills(authored.begin(), authored.begin() + static_cast<long>(c.count));
        SetField(picker, "skills", skills);
        // A fixed seed gives the same draws on each run, so the tolerance below cannot fail by
        // chance now and then.
        kv::Random::Seed(11);
        std::map<SkillData*, int> seen;
        constexpr int kDraws = 3000;
        for (int i = 0; i < kDraws; ++i) {
            kv::SceneObject& copy = kv::Spawn(Template(kPickup), kv::Vec3{0, 0, 200}, kv::Quat::Identity());
            // The skill is already chosen when Spawn returns; no frame has to run first.
            ++seen[copy.GetComponent<SkillCollectible>()->Data()];
            // Destroyed at once, since no frame runs in this loop and 3000 copies would pile up.
            kv::DestroyNow(copy);
        }
        // Each listed skill must turn up at least once, and nothing else may, a null included.
        ASSERT_EQ(seen.size(), c.count);
        for (const auto& [data, n] : seen) {
            // For three entries about 1000 draws each are expected, and 0.03 allows 90 either way.
            EXPECT_NEAR(static_cast<double>(n) / kDraws, 1.0 / static_cast<double>(c.count), 0.03) << data->Name();
        }
    }
}

TEST_F(SkillFramework, AnEmptySkillListIsReportedWhenThePickupIsMade) {
    auto& picker = *Template(kPickup).GetComponent<RandomSkillPicker>();
    SetField(picker, "skills", std::vector<kv::Ref<SkillData>>{});
    // Spawning alone must log the error; no frame is run before the check.
    kv::Spawn(Template(kPickup), kv::Vec3{0, 0, 200}, kv::Quat::Identity());
    EXPECT_TRUE(w.log.Contains(kv::LogLevel::Error, {"RandomSkillPicker", "skill list is empty"}));
}

TEST_F(SkillFramework, ACollectorWithoutASkillUserLeavesThePickupMarkedAndInPlace) {
    kv::SceneObject& spawnerObject = SpawnAt(kSpawner, {50, 0, 0});
    SkillCollectible& pickup = *spawnerObject.GetComponent<SkillSpawner>()->Current();
    kv::Ref<SkillCollectible> ref(&pickup);
    int collected = 0;
    pickup.onCollected.Subscribe([&] { ++collected; });
    kv::SceneObject& stranger = w.Create("Stranger");
    // The mark is set by hand, as the pickup is handed straight to an object that has no
    // SkillUser.
    pickup.SetIsCollected(true);
    pickup.OnCollected(stranger.Place());
    // A few frames give a delayed destruction time to happen, so the Ref being alive afterwards
    // means something.
    w.Step(3);
    EXPECT_TRUE(ref);
    EXPECT_TRUE(pickup.IsCollected());
    EXPECT_EQ(collected, 0);
}

TEST_F(SkillFramework, ASkillLeftOutOfTheShipsListIsReportedByNameWhenUsed) {
    auto& mine = Asset<SkillBehaviour>("data/skills/Mine.asset.json");
    // A user does exist in the scene, so the error must come from the skill's missing link to it,
    // not from an empty scene.
    SpawnUser({});  // owns no skill: the mine never gets its user
    EXPECT_EQ(mine.User(), nullptr);
    try {
        mine.UseSkill();
        // Reached only if UseSkill returned without throwing.
        ADD_FAILURE() << "used without a user";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("data/skills/Mine.asset.json"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace skills_test
