// Floating texts: the life of one text, the pool taking over the oldest text, and bad pool data.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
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
    w.StepSeconds(2);
    for (auto* text : texts) EXPECT_FALSE(text->Owner().ActiveSelf());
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
            for (auto* text : Texts(pool)) on += text->Owner().ActiveSelf() ? '1' : '0';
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

TEST(FloatingText, TextsKeepTheTemplateRotationUnlessTilted) {
    kv::test::TestWorld w(0.05);
    TextTemplate t;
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
            if (!c.withTemplate) feedback_test::SetField(m, "textTemplate", kv::Ref<FloatingText::FloatingCanvas>());
        });
        EXPECT_TRUE(w.log.Contains(kv::LogLevel::Error, {"Texts", c.field}));
        EXPECT_EQ(pool.ChildCount(), 0u);
    }
}

}  // namespace
