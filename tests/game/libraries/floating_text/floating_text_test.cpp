// Floating texts: the life of one text, the pool taking over the oldest text, and bad pool data.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/game/feedback/feedback_support.h"

namespace {

using feedback_test::AddManager;
using feedback_test::Build;
using feedback_test::TextTemplate;
using feedback_test::TextTiming;
using feedback_test::Texts;
using FloatingText::FloatingTextManager;

TEST(FloatingText, FadesInWaitsThenRisesWhileFadingOutAndSwitchesOff) {
    kv::test::TestWorld w(0.05);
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
