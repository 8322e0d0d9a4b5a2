// The game's own sounds: every name the shipped data plays exists, and the pooled objects of the
// shipped templates sound each time they come out of their pools.

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <memory>

#include "engine/assets/asset_database.h"
#include "engine/engine_types.h"
#include "engine/services/audio.h"
#include "engine/services/audio_source.h"
#include "engine/ui/ui_button.h"
#include "game/feedback/button_sound.h"
#include "game/feedback/explosion_particle_pool.h"
#include "tests/game/feedback/feedback_support.h"
#include "game/feedback/game_sounds.h"
#include "game/game_session.h"
#include "game/register_types.h"
#include "tests/support/test_world.h"

namespace {

// Replaces the audio output with a recorder, so tests read which clips were started, and at what
// pitch, instead of hearing them. The audio service is global, so each test starts from a reset
// one and leaves it reset.
class GameSoundsTest : public ::testing::Test {
protected:
    // The order matters: types are registered before any test loads a template that uses them, and
    // audio is reset before the recorder and the game's sounds are put in, so that what the test
    // installs is what stays.
    GameSoundsTest() : db(GameCore::GameSession::DefaultAssetsFolder()) {
        kv::RegisterEngineTypes();
        GameCore::RegisterGameTypes();
        kv::Audio::ResetForTests();
        recorder = std::make_shared<kv::AudioRecorder>();
        kv::Audio::SetBackend(recorder);
        GameCore::GameSounds::Install();
    }
    // Keeps this test's recorder and sounds from reaching the next one through the global service.
    ~GameSoundsTest() override { kv::Audio::ResetForTests(); }

    kv::test::TestWorld w;
    kv::AssetDatabase db;
    // Shared with the audio service, which writes to it; the tests read and clear its `started`
    // list.
    std::shared_ptr<kv::AudioRecorder> recorder;
};

TEST_F(GameSoundsTest, EverySoundIsShortAndWithinFullScale) {
    for (const char* name : {"cannon_shot", "splash", "hit", "explosion", "pickup", "level_up", "click", "skill_pickup",
                             "missile_launch", "dash", "mine_drop"}) {
        SCOPED_TRACE(name);
        auto clip = kv::Audio::Clip(name);
        // Fatal, since the lines below read through the pointer.
        ASSERT_NE(clip, nullptr);
        EXPECT_GT(clip->Seconds(), 0.05);
        EXPECT_LT(clip->Seconds(), 2.0);
        // Fatal so that a clip that is too loud is reported once, not once per sample. A sample
        // that is not a number fails as well, because its comparison is false.
        for (float s : clip->samples) ASSERT_LE(std::fabs(s), 1.0f);
    }
}

TEST_F(GameSoundsTest, EverySoundTheShippedTemplatesPlayExists) {
    for (const char* path : {"templates/CannonBall.template.json", "templates/EnemyShip.template.json",
                             "templates/PlayerShip.template.json", "templates/LevelInterface.template.json",
                             "templates/feedback/Explosion.template.json", "templates/feedback/DamageText.template.json",
                             "templates/feedback/XpIcon.template.json",
                             "templates/Mine.template.json", "templates/Missile.template.json",
                             "templates/DashWake.template.json"}) {
        SCOPED_TRACE(path);
        const kv::SceneObject& root = *db.LoadTemplate(path).root;
        auto sources = root.GetComponentsInChildren<kv::AudioSource>(true);
        // A template in this list with no source at all is a failure too; otherwise the loop below
        // would pass without checking anything.
        EXPECT_FALSE(sources.empty());
        // Only looks the name up, nothing is played. The name is printed on failure because one
        // template may carry several sources.
        for (const kv::AudioSource* s : sources) EXPECT_NE(kv::Audio::Clip(s->clip), nullptr) << s->clip;
    }
}

TEST_F(GameSoundsTest, EveryButtonOfThePanelsClicksWhenPressed) {
    for (const char* path : {"templates/LevelInterface.template.json", "templates/Shop.template.json",
                             "templates/cards/CritCard.template.json", "templates/cards/DamageCard.template.json",
                             "templates/cards/FireRateCard.template.json", "templates/cards/HealthCard.template.json",
                             "templates/cards/SpeedCard.template.json"}) {
        SCOPED_TRACE(path);
        const kv::SceneObject& root = *db.LoadTemplate(path).root;
        auto buttons = root.GetComponentsInChildren<kv::UiButton>(true);
        // An empty list would let the loop pass unseen, so a panel that has lost its buttons stops
        // the test here.
        ASSERT_FALSE(buttons.empty());
        for (const kv::UiButton* b : buttons) {
            SCOPED_TRACE(b->Owner().Name());
            // The click takes two parts on the same object: the component that reacts to the press
            // and the source that holds the clip. Either one alone is not enough.
            EXPECT_NE(b->Owner().GetComponent<GameCore::ButtonSound>(), nullptr);
            const auto* source = b->Owner().GetComponent<kv::AudioSource>();
            ASSERT_NE(source, nullptr);
            EXPECT_EQ(source->clip, "click");
        }
    }
    // And a press is heard: a card, taken.
    kv::SceneObject& card = w.runtime.Spawn(*db.LoadTemplate("templates/cards/SpeedCard.template.json").root);
    w.Step();
    // Drops anything recorded while the card was spawned and stepped, so that the count of one
    // belongs to the press alone.
    recorder->started.clear();
    card.GetComponent<kv::UiButton>()->Click();
    ASSERT_EQ(recorder->started.size(), 1u);
    EXPECT_EQ(recorder->started[0].clip, "click");
}

// Spawning gives the first shot and switching the copy off and on gives the second, which is how a
// pool reuses a ball. A sound tied to creation alone would be recorded once.
TEST_F(GameSoundsTest, ABallFromThePoolSoundsItsShotAtARandomPitchEveryTime) {
    const kv::SceneObject& ball = *db.LoadTemplate("templates/CannonBall.template.json").root;
    kv::SceneObject& copy = w.runtime.Spawn(ball);
    w.Step();
    copy.SetActive(false);
    copy.SetActive(true);
    w.Step();
    ASSERT_EQ(recorder->started.size(), 2u);
    for (const auto& s : recorder->started) {
        EXPECT_EQ(s.clip, "cannon_shot");
        // Only the range is checked. Two random pitches may happen to be equal, so the test does
        // not ask for them to differ.
        EXPECT_GE(s.pitch, 0.85f);
        EXPECT_LE(s.pitch, 1.15f);
    }
}

}  // namespace

namespace {

// Filling a pool makes copies and switches them off again. A sound started the moment a copy is
// switched on would play eight times here, before anything has landed.
TEST_F(GameSoundsTest, FillingAPoolIsSilentAndOnlyHandingOutSounds) {
    kv::SceneObject& holder = w.Create("Explosions");
    holder.SetActive(false);
    auto& pool = holder.AddComponent<GameCore::Pools::ExplosionParticlePool>();
    const kv::SceneObject& blast = *db.LoadTemplate("templates/feedback/Explosion.template.json").root;
    // The template and the count are fields of the base class, so SetField is told that type
    // explicitly; the event below belongs to the pool's own class.
    feedback_test::SetField<PoolBase<Particle>>(pool, "objectTemplate", kv::Ref<Particle>(blast.GetComponent<Particle>()));
    feedback_test::SetField<PoolBase<Particle>>(pool, "initialCount", 8);
    DataAssetEvents::GameEventVec3 landed;
    feedback_test::SetField(pool, "onShotEvent", kv::Ref<DataAssetEvents::GameEventVec3>(&landed));
    // Only now does the pool wake, with template, count and event all set.
    holder.SetActive(true);
    // Several frames, so that a sound held back to a later frame would be caught too.
    w.Step(3);
    EXPECT_TRUE(recorder->started.empty()) << "eight copies made and switched off: no splash";
    landed.Raise({});
    w.Step();
    ASSERT_EQ(recorder->started.size(), 1u);
    EXPECT_EQ(recorder->started[0].clip, "splash");
}

// Works on the generated samples directly, so it needs neither the fixture nor an audio backend.
TEST(SeaTune, LoopsSixteenSecondsWithoutASeamWithinFullScale) {
    const kv::AudioClip tune = GameCore::GameSounds::MakeSeaTune();
    EXPECT_EQ(tune.name, "sea_tune");
    EXPECT_NEAR(tune.Seconds(), 16.0, 1e-3);
    // `step` becomes the largest jump between neighbouring samples, the measure for the seam. If
    // it were 0.05, ends at 0.3 and -0.3 would jump by 0.6 and fail.
    float peak = 0, step = 0;
    for (size_t i = 0; i < tune.samples.size(); ++i) {
        peak = std::max(peak, std::fabs(tune.samples[i]));
        if (i > 0) step = std::max(step, std::fabs(tune.samples[i] - tune.samples[i - 1]));
    }
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.2f) << "it is heard";
    // Round the loop the step from the last sample to the first is no larger than any step inside it.
    EXPECT_LE(std::fabs(tune.samples.front() - tune.samples.back()), step) << "no click where it loops";
    // Compares every sample exactly, so making the tune may not depend on a clock or on the state
    // of a shared random generator.
    EXPECT_EQ(GameCore::GameSounds::MakeSeaTune().samples, tune.samples) << "the same tune every start";
}

}  // namespace
