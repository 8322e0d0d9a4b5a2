// The explosion pool plays its copies' plain bursts itself, from one particle system per kind of burst:
// what is drawn, heard and drawn from the shared random numbers is what the copies' own systems gave.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/discarding_renderer.h"
#include "engine/assets/asset_database.h"
#include "engine/core/time.h"
#include "engine/engine_types.h"
#include "engine/math/random.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/services/audio.h"
#include "game/feedback/explosion_particle_pool.h"
#include "game/feedback/game_sounds.h"
#include "game/register_types.h"
#include "tests/game/feedback/feedback_support.h"
#include "tests/support/temp_assets.h"
#include "tests/support/test_world.h"

namespace {

using feedback_test::Build;
using feedback_test::SetField;

// A splash and a flash above it, every particle alike (no randomness, no spread), so that two runs agree
// on every particle whatever streams they draw from. `extra` is one more component on the copy.
std::string Blast(const char* extra) {
    return std::string(R"({"root": {"name": "Blast", "components": [{"type": "Particle"},
        {"type": "ParticleSystem", "fields": {"burstCount": 5, "lifetime": 0.5, "startSpeed": 3, "randomness": 0,
         "coneAngle": 0, "shapeRadius": 0, "gravity": 4, "maxParticles": 8}},
        {"type": "AudioRandomizer", "fields": {"randomVector": [0.8, 1.2]}},
        {"type": "AudioSource", "fields": {"clip": "splash", "playOnEnable": true}})") +
           extra + R"(],
        "children": [{"name": "Flash", "position": [0, 1, 0], "components": [{"type": "ParticleSystem",
         "fields": {"burstCount": 3, "lifetime": 0.25, "startSpeed": 1, "randomness": 0, "coneAngle": 0,
         "shapeRadius": 0, "additive": true}}]}]}})";
}

struct Frame {
    uint64_t random;                                  // where the shared stream stands
    std::vector<std::tuple<float, float, float>> at;  // every particle's position, sorted
    size_t unseen;                                    // particles counted but not made as sprites
    bool operator==(const Frame&) const = default;
};

struct Played {
    std::vector<Frame> frames;
    std::vector<float> pitches;  // of every sound heard
    size_t copySystems = 0;      // particle systems left on the copies
};

// Three copies, a landing every fourth frame for 1.4 s (so copies are handed out again while on and the
// earlier release switches them off), the pool switched off and on, a pause; two seconds in all.
Played Play(const std::string& blast, bool drawn) {
    kv::RegisterEngineTypes();
    GameCore::RegisterGameTypes();
    kv::Audio::ResetForTests();
    auto recorder = std::make_shared<kv::AudioRecorder>();
    kv::Audio::SetBackend(recorder);
    GameCore::GameSounds::Install();
    kv::test::TempFolder folder;
    folder.Write("templates/Blast.template.json", blast);
    kv::AssetDatabase db(folder.Path());
    kv::test::TestWorld w;
    kv::DiscardingRenderer drawing;
    if (drawn) w.runtime.GetService<kv::RenderSystem>().SetRenderer(&drawing);
    kv::Random::Seed(25);
    DataAssetEvents::GameEventVec3 landed;
    const kv::SceneObject& root = *db.LoadTemplate("templates/Blast.template.json").root;
    kv::SceneObject& holder = Build(w, "Explosions", [&](kv::SceneObject& o) {
        auto& pool = o.AddComponent<GameCore::Pools::ExplosionParticlePool>();
        SetField<PoolBase<Particle>>(pool, "objectTemplate", kv::Ref<Particle>(root.GetComponent<Particle>()));
        SetField<PoolBase<Particle>>(pool, "initialCount", 3);
        SetField(pool, "onShotEvent", kv::Ref<DataAssetEvents::GameEventVec3>(&landed));
    });
    w.Step();
    Played run;
    for (int frame = 0; frame < 120; ++frame) {
        if (frame % 4 == 0 && frame < 84) landed.Raise({static_cast<float>(frame % 7), 0, static_cast<float>(frame)});
        // The pool's object off and on again (its copies' effects go and come back, their releases end),
        // and a pause that holds every release.
        if (frame == 30) holder.SetActive(false);
        if (frame == 33) holder.SetActive(true);
        if (frame == 60) kv::Time::SetTimeScale(0);
        if (frame == 70) kv::Time::SetTimeScale(1);
        w.Step();
        Frame f{kv::Random::Global().State(), {}, 0};
        for (kv::ParticleSystem* ps : holder.GetComponentsInChildren<kv::ParticleSystem>(true)) {
            for (const auto& p : ps->Particles()) f.at.emplace_back(p.position.x, p.position.y, p.position.z);
            f.unseen += static_cast<size_t>(ps->ParticleCount()) - ps->Particles().size();
        }
        std::sort(f.at.begin(), f.at.end());
        run.frames.push_back(std::move(f));
    }
    for (size_t i = 0; i < 3; ++i) {
        run.copySystems += holder.Child(i).GetComponentsInChildren<kv::ParticleSystem>(true).size();
    }
    for (const auto& s : recorder->started) run.pitches.push_back(s.pitch);
    w.runtime.GetService<kv::RenderSystem>().SetRenderer(nullptr);
    kv::Audio::ResetForTests();
    return run;
}

TEST(ExplosionPool, PlaysItsCopiesBurstsAsTheirOwnSystemsWould) {
    // One more component the pool does not know keeps the copies' own systems: the reference.
    const std::string played = Blast(""), own = Blast(R"(, {"type": "HapticController"})");
    for (bool drawn : {true, false}) {
        SCOPED_TRACE(drawn ? "drawn" : "headless");
        const Played a = Play(played, drawn), b = Play(own, drawn);
        EXPECT_EQ(a.copySystems, 0u) << "the pool did not take the bursts over";
        EXPECT_EQ(b.copySystems, 6u);
        EXPECT_EQ(a.pitches, b.pitches) << "the same splashes at the same pitches";
        EXPECT_GE(a.pitches.size(), 6u);
        ASSERT_EQ(a.frames.size(), b.frames.size());
        for (size_t i = 0; i < a.frames.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(a.frames[i].random, b.frames[i].random) << "the shared random numbers moved differently";
            if (drawn) {
                ASSERT_EQ(a.frames[i].at, b.frames[i].at) << "other sprites";
            }
        }
        if (drawn) {
            size_t most = 0;
            for (const Frame& f : a.frames) most = std::max(most, f.at.size());
            EXPECT_GE(most, 16u) << "the bursts of more than one copy at once";
            EXPECT_TRUE(a.frames.back().at.empty()) << "all gone once the last copy is off";
        } else {
            for (const Frame& f : a.frames) {
                EXPECT_TRUE(f.at.empty() && f.unseen == 0) << "nothing is made headless";
            }
        }
    }
}

}  // namespace
