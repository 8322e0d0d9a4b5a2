// Floating texts: the life of one text, the pool taking over the oldest text, and bad pool data.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/services/audio.h"
#include "engine/services/audio_source.h"
#include "engine/tween/tween_service.h"
#include "game/feedback/audio_randomizer.h"
#include "game/feedback/game_sounds.h"
#include "tests/game/feedback/feedback_support.h"
#include "tests/support/drawn_frames.h"

namespace {

using feedback_test::AddManager;
using feedback_test::Build;
using feedback_test::TextTemplate;
using feedback_test::TextTiming;
using feedback_test::Texts;
using FloatingText::FloatingTextManager;

TEST(FloatingText, FadesInWaitsThenRisesWhileFadingOutAndSwitchesOff) {
    kv::test::TestWorld w(0.05);
    kv::test::DrawnFrames drawn(w.runtime);
    TextTemplate t;
    FloatingTextManager* m = nullptr;
    kv::SceneObject& pool = Build(w, "Texts", [&](kv::SceneObject& o) { m = &AddManager(o, t, {}); });
    ASSERT_EQ(Texts(pool).size(), 4u);
    for (auto* text : Texts(pool)) EXPECT_FALSE(text->Owner().ActiveSelf());

    m->SpawnText("12.5", {1, 0, 3}, {1, 0.5f, 0, 1});
    FloatingText::FloatingCanvas* text = Texts(pool)[0];
    kv::UiText* label = text->Label();
    ASSERT_TRUE(text->Owner().ActiveSelf());
    EXPECT_EQ(label->text, "12.5");
    EXPECT_FLOAT_EQ(label->color.a, 0) << "appears transparent";
    EXPECT_FLOAT_EQ(label->color.g, 0.5f);

    w.Step();  // half of the linear 0.1 s fade-in
    EXPECT_NEAR(label->color.a, 0.5f, 1e-4f);
    w.Step(2);  // faded in; the 0.2 s wait has begun
    EXPECT_FLOAT_EQ(label->color.a, 1);
    w.StepSeconds(0.15);
    EXPECT_FLOAT_EQ(label->color.a, 1) << "still waiting";
    EXPECT_FLOAT_EQ(text->Place().Position().y, 0);

    w.StepSeconds(0.3);  // the rise and the fade-out run together
    EXPECT_GT(text->Place().Position().y, 0.4f);
    EXPECT_LT(text->Place().Position().y, 1.9f);
    EXPECT_NEAR(label->color.a, 1 - text->Place().Position().y / 2, 0.06f);

    w.StepSeconds(0.5);
    EXPECT_FALSE(text->Owner().ActiveSelf());
    EXPECT_NEAR(text->Place().Position().y, 2, 1e-4f);
    EXPECT_FLOAT_EQ(text->Place().Position().x, 1);
}

TEST(FloatingText, MoreTextsThanThePoolHoldsTakeOverTheOldest) {
    kv::test::TestWorld w(0.05);
    TextTemplate t;
    FloatingTextManager* m = nullptr;
    TextTiming timing;
    timing.pool = 2;
    kv::SceneObject& pool = Build(w, "Texts", [&](kv::SceneObject& o) { m = &AddManager(o, t, timing); });
    m->SpawnText("a", {0, 0, 0}, kv::Rgba::White());
    m->SpawnText("b", {5, 0, 0}, kv::Rgba::White());
    w.Step(2);
    m->SpawnText("c", {9, 0, 0}, kv::Rgba::White());
    const auto texts = Texts(pool);
    EXPECT_EQ(texts[0]->Label()->text, "c");
    EXPECT_FLOAT_EQ(texts[0]->Place().Position().x, 9) << "the oldest instance is moved to the new text";
    EXPECT_EQ(texts[1]->Label()->text, "b");
    EXPECT_EQ(feedback_test::Showing(pool), (std::vector<bool>{true, true}));
    w.StepSeconds(2);
    EXPECT_EQ(feedback_test::Showing(pool), (std::vector<bool>{false, false}));
}

TEST(FloatingText, WhileNothingDrawsTheFadesAndTheRiseWriteOnlyTheirEnds) {
    // Three texts through a pool of two, so one is taken over during its rise: each frame, which
    // instances are on; at the end, where the text that was not taken over stands, and its colour. (The
    // one taken over rises from where its new text found it, which headless is its spawn point: nobody
    // sees either.)
    struct Seen {
        std::vector<std::string> onPerFrame;
        std::vector<float> ends;
        float alphaDuringFadeIn = 0;
    };
    auto play = [](bool drawn) {
        kv::test::TestWorld w(0.05);
        std::optional<kv::test::DrawnFrames> frames;
        if (drawn) frames.emplace(w.runtime);
        TextTemplate t;
        TextTiming timing;
        timing.pool = 2;
        FloatingTextManager* m = nullptr;
        kv::SceneObject& pool = Build(w, "Texts", [&](kv::SceneObject& o) { m = &AddManager(o, t, timing); });
        Seen s;
        m->SpawnText("a", {0, 0, 0}, {1, 0.5f, 0, 1});
        w.Step();
        s.alphaDuringFadeIn = Texts(pool)[0]->Label()->color.a;
        m->SpawnText("b", {5, 0, 0}, kv::Rgba::White());
        w.Step(8);
        m->SpawnText("c", {9, 0, 0}, {0, 1, 0, 1});
        for (int f = 0; f < 40; ++f) {
            w.Step();
            std::string on;
            for (bool shown : feedback_test::Showing(pool)) on += shown ? '1' : '0';
            s.onPerFrame.push_back(on);
        }
        const kv::Vec3 p = Texts(pool)[1]->Place().Position();
        const kv::Rgba c = Texts(pool)[1]->Label()->color;
        s.ends = {p.x, p.y, p.z, c.r, c.g, c.b, c.a};
        return s;
    };
    const Seen drawn = play(true), headless = play(false);
    EXPECT_EQ(headless.onPerFrame, drawn.onPerFrame) << "each text switches off in the same frame";
    EXPECT_EQ(headless.ends, drawn.ends);
    EXPECT_EQ(drawn.ends, (std::vector<float>{5, 2, 0, 1, 1, 1, 0}));
    EXPECT_NEAR(drawn.alphaDuringFadeIn, 0.5f, 1e-4f);
    EXPECT_EQ(headless.alphaDuringFadeIn, 0.0f);
}

/// Calls `update` and `late` with the frame's number in those passes of every frame.
class FrameHooks : public kv::Component {
    KV_COMPONENT(FrameHooks)
public:
    std::function<void(int)> update, late;
    int frame = 0;
    void OnUpdate() override {
        if (update) update(frame);
    }
    void OnLateUpdate() override {
        if (late) late(frame);
        ++frame;
    }
};

TEST(FloatingText, WhileNothingDrawsATextWithoutTweensGoesOffInTheFrameItsTweensWouldHaveEndedIt) {
    // Texts started in the updates, in the late updates and from a tween's end (inside the tween pass),
    // through a pool of three (so texts are taken over), over uneven frames, frames with the time
    // scale at 0 and a frame longer than a whole text: drawn, each has its tweens; headless, none. Each
    // frame the same copies must be on, for every timing (a zero fade-in, no wait, no rise included).
    const std::vector<double> uneven = {1 / 60.0, 1 / 30.0, 0.007, 1 / 45.0, 0.05, 1 / 60.0, 0.013, 1 / 60.0, 1.5};
    struct Case {
        const char* what;
        TextTiming timing;
        std::vector<double> frames;
    };
    const Case cases[] = {
        {"usual", {3, 0.08f, 0.25f, 0.6f, 1.8f}, uneven},
        {"no fade-in, no wait", {3, 0, 0, 0.3f, 1}, uneven},
        {"no rise", {3, 0.05f, 1 / 60.0f, 0, 1}, uneven},
        // Sums of sixtieths fall a hair short of the tenths they should reach.
        {"whole frames", {3, 0.1f, 0.25f, 0.5f, 1}, {1 / 60.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto play = [&](bool drawn) {
            kv::test::TestWorld w;
            std::optional<kv::test::DrawnFrames> seen;
            if (drawn) seen.emplace(w.runtime);
            TextTemplate t;
            FloatingTextManager* m = nullptr;
            kv::SceneObject& pool = Build(w, "Texts", [&](kv::SceneObject& o) { m = &AddManager(o, t, c.timing); });
            auto& hooks = w.Create("Hooks").AddComponent<FrameHooks>();
            auto spawn = [&](int f) { m->SpawnText(std::to_string(f), {static_cast<float>(f), 0, 0}, kv::Rgba::White()); };
            hooks.update = [&](int f) {
                if (f % 3 == 0) spawn(f);
                if (f % 7 == 2) kv::Tweens::To([] { return 0.0f; }, [](float) {}, 1, 0).OnComplete([&, f] { spawn(f); });
            };
            hooks.late = [&](int f) {
                if (f % 5 == 1) spawn(f);
            };
            std::vector<std::string> on;
            for (int f = 0; f < 150; ++f) {
                w.runtime.GetTime().timeScale = (f / 10) % 4 == 3 ? 0.0f : 1.0f;
                w.runtime.Frame(c.frames[static_cast<size_t>(f) % c.frames.size()]);
                std::string now;
                for (bool shown : feedback_test::Showing(pool)) now += shown ? '1' : '0';
                on.push_back(now);
            }
            return on;
        };
        const auto drawn = play(true), headless = play(false);
        EXPECT_EQ(headless, drawn);
        EXPECT_NE(std::count(drawn.begin(), drawn.end(), "000"), 0) << "texts end within the run";
        EXPECT_NE(std::count(drawn.begin(), drawn.end(), "111"), 0) << "and overlap";
    }
}

TEST(FloatingText, APoolPlayingItsTextsDrawsThePitchesAndSoundsOfTextsSwitchedOn) {
    // Three texts in the pool, one every third frame (so texts are taken over while on), a pause, more;
    // the pool's object switched off twice with texts handed out meanwhile, on and off ones; frames drawn from the start, never, or from frame 20 on (texts on
    // already are then switched on to be seen). Every form must leave the shared random numbers, which
    // texts are on and the sounds heard exactly as texts switched on and off (a template the pool cannot
    // play) do.
    enum class Form { Played, Switched, Drawn, DrawnLater };
    struct Run {
        bool played = false;
        std::vector<uint64_t> stream;  // the shared random numbers' state after each frame
        std::vector<std::string> on;
        std::vector<float> pitches;  // of every sound heard
        int unseen = 0;              // texts on but not switched on while drawn (after the first ones ended)
    };
    auto play = [](Form form) {
        kv::Audio::ResetForTests();
        auto recorder = std::make_shared<kv::AudioRecorder>();
        kv::Audio::SetBackend(recorder);
        GameCore::GameSounds::Install();
        kv::test::TestWorld w(0.05);
        std::optional<kv::test::DrawnFrames> frames;
        if (form == Form::Drawn) frames.emplace(w.runtime);
        TextTemplate t;
        auto& source = t.root->AddComponent<kv::AudioSource>();
        source.clip = "hit";
        source.playOnEnable = true;
        feedback_test::SetField(t.root->AddComponent<GameCore::AudioRandomizer>(), "randomVector", kv::Vec2{0.8f, 1.2f});
        if (form == Form::Switched) t.root->CreateChild("Inner").AddComponent<kv::Canvas>();
        TextTiming timing;
        timing.pool = 3;
        kv::Random::Seed(25);
        FloatingTextManager* m = nullptr;
        kv::SceneObject& pool = Build(w, "Texts", [&](kv::SceneObject& o) { m = &AddManager(o, t, timing); });
        Run run;
        run.played = pool.GetComponent<FloatingText::TextPool>()->PlaysCopies();
        for (int f = 0; f < 60; ++f) {
            if (f == 20 && form == Form::DrawnLater) frames.emplace(w.runtime);
            if (f == 12 || f == 40) pool.SetActive(false);
            if (f == 15 || f == 44) pool.SetActive(true);
            if ((f % 3 == 0 && (f <= 21 || f >= 42)) || f == 13) m->SpawnText(std::to_string(f), {static_cast<float>(f), 0, 0}, kv::Rgba::White());
            w.Step();
            run.stream.push_back(kv::Random::Global().State());
            const std::vector<bool> shown = feedback_test::Showing(pool);
            std::string on;
            for (size_t i = 0; i < shown.size(); ++i) {
                on += shown[i] ? '1' : '0';
                if (frames && f >= 38 && shown[i] && !Texts(pool)[i]->Owner().ActiveSelf()) ++run.unseen;
            }
            run.on.push_back(on);
        }
        for (const auto& heard : recorder->started) run.pitches.push_back(heard.pitch);
        kv::Audio::ResetForTests();
        return run;
    };
    const Run switched = play(Form::Switched);
    ASSERT_FALSE(switched.played) << "a template with more than a plain text is switched";
    EXPECT_GE(switched.pitches.size(), 8u);
    EXPECT_NE(switched.stream.front(), switched.stream.back()) << "the pitches draw from the shared numbers";
    for (Form form : {Form::Played, Form::Drawn, Form::DrawnLater}) {
        const Run run = play(form);
        SCOPED_TRACE(static_cast<int>(form));
        EXPECT_TRUE(run.played);
        EXPECT_EQ(run.stream, switched.stream) << "the same draws, frame by frame";
        EXPECT_EQ(run.on, switched.on) << "each text on and off in the same frames";
        EXPECT_EQ(run.pitches, switched.pitches) << "the same sounds at the same pitches";
        EXPECT_EQ(run.unseen, 0) << "drawn, every text on is switched on";
    }
}

TEST(FloatingText, TextsKeepTheTemplateRotationUnlessTilted) {
    kv::test::TestWorld w(0.05);
    TextTemplate t;
    // Set before the pools are built, so that their copies are made with this rotation.
    t.root->Place().SetLocalRotation(kv::Quat::Euler(0, 0, 7));
    FloatingTextManager *plain = nullptr, *tilted = nullptr;
    kv::SceneObject& a = Build(w, "Plain", [&](kv::SceneObject& o) { plain = &AddManager(o, t, {}); });
    kv::SceneObject& b = Build(w, "Tilted", [&](kv::SceneObject& o) {
        tilted = &AddManager(o, t, {});
        feedback_test::SetField(*tilted, "randomRotation", true);
        feedback_test::SetField(*tilted, "rotationRange", kv::Vec2{-20, -10});
    });
    for (int i = 0; i < 4; ++i) {
        plain->SpawnText("x", {}, kv::Rgba::White());
        tilted->SpawnText("x", {}, kv::Rgba::White());
    }
    for (auto* text : Texts(a)) EXPECT_NEAR(text->Place().LocalEulerAngles().z, 7, 1e-3f);
    for (auto* text : Texts(b)) {
        // A tilt of -15 degrees is read back as 345, and 345 - 360 gives -15 again. An untilted
        // copy at 7 would give -353 and fail the lower bound.
        const float z = text->Place().LocalEulerAngles().z - 360;
        EXPECT_GE(z, -20.01f);
        EXPECT_LE(z, -9.99f);
    }
}

TEST(FloatingText, APoolThatCouldHoldNoTextIsRefusedNamingTheField) {
    struct Case {
        const char* what;
        bool withTemplate;
        int count;
        const char* field;
    };
    for (const Case c : {Case{"no template", false, 4, "textTemplate"}, Case{"no copies", true, 0, "amountToPool"}}) {
        SCOPED_TRACE(c.what);
        kv::test::TestWorld w;
        TextTemplate t;
        kv::SceneObject& pool = Build(w, "Texts", [&](kv::SceneObject& o) {
            TextTiming timing;
            timing.pool = c.count;
            auto& m = AddManager(o, t, timing);
            // The empty reference replaces the template inside the callback, while the pool object
            // is still being set up.
            if (!c.withTemplate) feedback_test::SetField(m, "textTemplate", kv::Ref<FloatingText::FloatingCanvas>());
        });
        // The error has to name both the object and the field at fault, and no copy may have been
        // made.
        EXPECT_TRUE(w.log.Contains(kv::LogLevel::Error, {"Texts", c.field}));
        EXPECT_EQ(pool.ChildCount(), 0u);
    }
}

}  // namespace
