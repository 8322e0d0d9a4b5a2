// The skills as heard: the shipped pickup, dash, mine and missile each sound at their moment, once.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/audio.h"
#include "game/ai/enemy_health.h"
#include "game/feedback/game_sounds.h"
#include "game/skills/dash_behaviour.h"
#include "game/skills/mine.h"
#include "game/skills/mine_behaviour.h"
#include "game/skills/missile_behaviour.h"
#include "game/skills/missile_projectile.h"
#include "tests/game/skills/skill_test_support.h"

namespace skills_test {
namespace {

// Plays the shipped skills with a recording audio backend and checks which clips were started. The
// fixture resets the process-wide audio, puts the recorder in and installs the game's sounds
// before a test body spawns anything. Each test then uses or picks up a skill, steps the world and
// reads the recorder, mostly through Heard, which counts one clip, or All, which gives the clips
// in start order. The record is not emptied during a test, so counts run from its beginning.
class SkillSounds : public SkillsBench {
protected:
    SkillSounds() {
        kv::Audio::ResetForTests();
        kv::Audio::SetBackend(recorder);
        GameCore::GameSounds::Install();
    }
    // Audio is global state, so the recorder must not stay behind as the backend for a later test.
    ~SkillSounds() override { kv::Audio::ResetForTests(); }

    int Heard(const std::string& clip) const {
        return static_cast<int>(std::count_if(recorder->started.begin(), recorder->started.end(),
                                              [&](const kv::AudioRecorder::Started& s) { return s.clip == clip; }));
    }
    // Comparing the whole list also catches a sound that should not have played, which a count of
    // one clip would miss.
    std::vector<std::string> All() const {
        std::vector<std::string> names;
        for (const auto& s : recorder->started) names.push_back(s.clip);
        return names;
    }

    std::shared_ptr<kv::AudioRecorder> recorder = std::make_shared<kv::AudioRecorder>();
};

TEST_F(SkillSounds, TakingASkillChimesOnceOverTheShip) {
    SkillUser& user = *SpawnPlayer().GetComponent<SkillUser>();
    // Five steps without a pick-up, besides the one in SpawnPlayer, give a chime caused by the
    // spawn time to show.
    w.Step(5);
    EXPECT_EQ(Heard("skill_pickup"), 0) << "not at spawn";
    user.PickSkill(Asset<SkillData>("data/skills/MineSkill.asset.json"));
    w.Step();
    EXPECT_EQ(Heard("skill_pickup"), 1);
}

TEST_F(SkillSounds, TheDashSoundsItsGustWhenUsed) {
    auto& dash = Asset<DashBehaviour>("data/skills/Dash.asset.json");
    SpawnUser({&dash});
    w.Step(5);
    EXPECT_TRUE(recorder->started.empty());
    dash.UseSkill();
    w.Step(10);
    EXPECT_EQ(All(), std::vector<std::string>{"dash"});
}

TEST_F(SkillSounds, TheMinePlopsWhenDroppedAndBlowsUpOnlyWhenAnEnemyTouchesIt) {
    auto& mineSkill = Asset<MineBehaviour>("data/skills/Mine.asset.json");
    // Too weak to sink the ship, whose own blowing up would be a second explosion.
    SetField(*Template("templates/Mine.template.json").GetComponent<Mine>(), "damage", 10);
    SpawnUser({&mineSkill}, {0, 0, 0});
    w.Step();
    mineSkill.UseSkill();
    w.Step(30);
    EXPECT_EQ(All(), std::vector<std::string>{"mine_drop"}) << "armed and waiting: no blast yet";
    kv::SceneObject& enemy = SpawnAt("templates/EnemyShip.template.json", {40, 0, 0});
    w.Step();
    enemy.Place().SetPosition({0, 0, 0.5f});
    w.Step(3);
    ASSERT_TRUE(kv::Runtime::Current().FindAll<Mine>().empty()) << "the enemy set it off";
    EXPECT_EQ(Heard("explosion"), 1);
    EXPECT_EQ(Heard("mine_drop"), 1);
}

// Three uses of each skill give three pitches, each to lie in 0.9 to 1.1. Two may happen to be
// equal; only three identical ones count as an unvaried sound. The missile launches only if it
// finds a target, so the target gets 1000 health to last through all three.
TEST_F(SkillSounds, EachDropAndLaunchIsPitchedAFreshWithinATenthEitherWay) {
    auto& mineSkill = Asset<MineBehaviour>("data/skills/Mine.asset.json");
    auto& missileSkill = Asset<MissileBehaviour>("data/skills/Missile.asset.json");
    SpawnUser({&mineSkill, &missileSkill}, {0, 0, 0});
    auto data = combat_test::MakeHealthData(1000);
    combat_test::AddShip(w, "target", {0, 0, 60}, *data, "Enemy");
    w.Step();
    for (int i = 0; i < 3; ++i) {
        mineSkill.UseSkill();
        missileSkill.UseSkill();
        w.Step();
    }
    for (const char* clip : {"mine_drop", "missile_launch"}) {
        SCOPED_TRACE(clip);
        std::vector<float> pitches;
        for (const auto& s : recorder->started) {
            if (s.clip == clip) pitches.push_back(s.pitch);
        }
        ASSERT_EQ(pitches.size(), 3u);
        for (float p : pitches) {
            EXPECT_GE(p, 0.9f);
            EXPECT_LE(p, 1.1f);
        }
        EXPECT_FALSE(pitches[0] == pitches[1] && pitches[1] == pitches[2]) << "the same sound every time";
    }
}

TEST_F(SkillSounds, TheMissileRoarsOffAndBlowsUpOnItsTargetOnce) {
    auto& missileSkill = Asset<MissileBehaviour>("data/skills/Missile.asset.json");
    SpawnUser({&missileSkill}, {0, 0, 0});
    auto data = combat_test::MakeHealthData(100);
    combat_test::AddShip(w, "target", {0, 0, 30}, *data, "Enemy");
    w.Step();
    missileSkill.UseSkill();
    w.Step();
    EXPECT_EQ(All(), std::vector<std::string>{"missile_launch"});
    // Runs for up to 300 frames (6 s) and ends early when no missile is left; the assertion after
    // it tells arrival from running out of frames.
    for (int i = 0; i < 300 && !kv::Runtime::Current().FindAll<MissileProjectile>().empty(); ++i) w.Step();
    ASSERT_TRUE(kv::Runtime::Current().FindAll<MissileProjectile>().empty()) << "arrived";
    // Five more steps give a second explosion time to be recorded before the whole list is
    // compared.
    w.Step(5);
    EXPECT_EQ(All(), (std::vector<std::string>{"missile_launch", "explosion"}));
}

}  // namespace
}  // namespace skills_test
