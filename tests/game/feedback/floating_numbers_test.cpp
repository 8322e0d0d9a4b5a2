// Damage and heal numbers: the text, its colour and where it appears.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/math/format.h"
#include "engine/math/random.h"
#include "game/combat/player_health.h"
#include "game/feedback/damage_floating_text.h"
#include "tests/game/feedback/feedback_support.h"
#include "game/feedback/heal_floating_text.h"

namespace {

using feedback_test::AddManager;
using feedback_test::Build;
using feedback_test::SetField;
using feedback_test::TextTemplate;
using feedback_test::Texts;

// The two colours share red and alpha and differ in green (1 against 0.6) and blue, so a check of
// the green channel alone tells them apart.
const kv::Rgba kPlain{1, 1, 1, 1};
const kv::Rgba kCrit{1, 0.6f, 0, 1};

/// A damage-number listener on `shots` over a pool of `pool` texts; `fields` sets the rest of it.
template <class Fields>
kv::SceneObject& BuildDamageTexts(kv::test::TestWorld& w, TextTemplate& t, GameEventShotArg& shots, int pool,
                                  Fields fields) {
    // The manager is added first, then the listener, and `fields` runs last, all while the object
    // is still inactive. Whatever a test sets there is therefore in place before OnCreate and
    // OnEnable, and overrides what is set here.
    return Build(w, "Damage", [&](kv::SceneObject& o) {
        feedback_test::TextTiming timing;
        timing.pool = pool;
        AddManager(o, t, timing);
        auto& d = o.AddComponent<DamageFloatingText>();
        SetField(d, "onShotEvent", kv::Ref<GameEventShotArg>(&shots));
        fields(d);
    });
}

// Raises one shot per case and reads the text it took. Shot and text are matched by position
// alone: nothing else in the test may take a text from the pool, or every later index is off.
TEST(DamageFloatingText, EveryHitShowsItsDamageWithOneDecimalAndCritColourOnlyForStrongEnemyHits) {
    struct Case {
        float damage;
        bool isPlayer;
        const char* text;
        bool crit;
    };
    // Each row uses up one text, in order. The first two rows pin the critical rule as strictly
    // greater than the base damage of 10.
    const Case cases[] = {
        {10, false, "10.0", false},    // equal to the base damage: not critical
        {12.5f, false, "12.5", true},  // above it, on an enemy
        {12.25f, false, "12.3", true}, // an exact tie rounds away from zero
        {30, true, "30.0", false},     // hits on the player are never critical
        {0.04f, false, "0.0", false},
        {1234.56f, true, "1234.6", false},
    };
    kv::test::TestWorld w;
    TextTemplate t;
    GameEventShotArg shots;
    auto base = combat_test::MakeCombatData({.damage = 10});
    // Ten texts cover the whole test without wrapping: six for the cases, two for the staggered
    // pair, and at least one left untouched for the disabled listener at the end. More cases need
    // a larger pool.
    kv::SceneObject& holder = BuildDamageTexts(w, t, shots, 10, [&](DamageFloatingText& d) {
        SetField(d, "defaultColor", kPlain);
        SetField(d, "critColor", kCrit);
        SetField(d, "playerCombatData", kv::Ref<ShipCombatData>(base.get()));
        SetField(d, "height", 1.5f);
    });
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The listener answers inside Raise, so the text is read straight away. No step comes
        // between, since a text that has begun to rise would no longer be at its starting height
        // of 0.5 + 1.5 = 2.
        shots.Raise(OnShotEventArg({2, 0.5f, 7}, c.damage, c.isPlayer));
        FloatingText::FloatingCanvas* shown = Texts(holder)[static_cast<size_t>(i++)];
        EXPECT_EQ(shown->Label()->text, c.text);
        const kv::Rgba want = c.crit ? kCrit : kPlain;
        EXPECT_FLOAT_EQ(shown->Label()->color.g, want.g);
        EXPECT_TRUE(shown->Place().Position() == kv::Vec3(2, 2, 7)) << "raised by the height";
    }

    // Set on the live component, so this also relies on the listener reading its stagger at each
    // hit rather than once at creation. The pair lands at x 1.5 and 2.5, the first to the left,
    // which gives the difference of -1.
    feedback_test::SetField(*holder.GetComponent<DamageFloatingText>(), "stagger", 0.5f);
    shots.Raise(OnShotEventArg({2, 0.5f, 7}, 5, false));
    shots.Raise(OnShotEventArg({2, 0.5f, 7}, 5, false));
    EXPECT_FLOAT_EQ(Texts(holder)[static_cast<size_t>(i)]->Place().Position().x - Texts(holder)[static_cast<size_t>(i + 1)]->Place().Position().x, -1)
        << "two hits landing together are pushed apart, one each way";
    i += 2;

    holder.SetActive(false);
    shots.Raise(OnShotEventArg({}, 5, false));
    // After the six cases and the pair, `i` is 8, a text never handed out. A listener still
    // subscribed would have switched on exactly this one.
    EXPECT_FALSE(feedback_test::Showing(holder)[static_cast<size_t>(i)]) << "a disabled listener shows nothing";
}

TEST(DamageFloatingText, AmountsComingBackAmongMoreThanAreKeptShowTheirOwnTexts) {
    // The last few texts are kept and reused; eleven amounts in turn, each several times, push every one
    // out and bring it back.
    kv::test::TestWorld w;
    TextTemplate t;
    GameEventShotArg shots;
    kv::SceneObject& holder = BuildDamageTexts(w, t, shots, 3, [](DamageFloatingText&) {});
    // The two zeros are equal as floats but differ in sign, so a kept text found by plain equality
    // could be the wrong one if the formatter writes the sign. 12.25 is listed twice so that it
    // also comes back after fewer hits than the rest.
    const float amounts[] = {5, 12.25f, 7.5f, -0.0f, 0.0f, 100, 3.75f, 8, 9.05f, 11, 12.25f};
    for (int i = 0; i < 40; ++i) {
        // 7 and 11 share no factor, so the walk visits all eleven entries (0, 7, 3, 10, 6, ...)
        // before it repeats. Forty hits make more than three rounds.
        const float damage = amounts[(i * 7) % 11];
        shots.Raise(OnShotEventArg({}, damage, false));
        // Three texts serve forty hits with no time passing, so from the fourth hit on the ring
        // hands out a text that has had no chance to fade. Its label must show the new amount, not
        // the one left from before.
        EXPECT_EQ(Texts(holder)[static_cast<size_t>(i % 3)]->Label()->text, kv::FormatFixed(damage, 1)) << i;
    }
}

// Stacking depends on three things: closeness across the view, closeness along it, and age. Each
// part of the test breaks one of them and expects the number back at 2.5, its hit's 0.5 plus the
// height of 2.
TEST(DamageFloatingText, NumbersLandingTogetherStackALineApartAndASecondLaterStartLowAgain) {
    kv::test::TestWorld w;
    TextTemplate t;
    GameEventShotArg shots;
    // With a stagger of 0.8 the balls at 0 and 1.6 show at -0.8 and 2.4. That is 3.2 apart, still
    // inside 2.5 lines of 1.5 (3.75), so all four numbers share one stack at 2.5, 4, 5.5 and 7.
    kv::SceneObject& holder = BuildDamageTexts(w, t, shots, 12, [&](DamageFloatingText& d) {
        SetField(d, "height", 2.0f);
        SetField(d, "stagger", 0.8f);
        SetField(d, "lineHeight", 1.5f);
    });
    auto y = [&](size_t i) { return Texts(holder)[i]->Place().Position().y; };
    // A broadside of two balls 1.6 apart, then the next one on the same spot while the first still shows.
    for (float x : {0.0f, 1.6f, 0.0f, 1.6f}) shots.Raise(OnShotEventArg({x, 0.5f, 0}, 10, false));
    std::vector<float> heights;
    for (size_t i = 0; i < 4; ++i) heights.push_back(y(i));
    // Sorted because only the spacing matters here, not which ball gets which height.
    std::sort(heights.begin(), heights.end());
    EXPECT_FLOAT_EQ(heights[0], 2.5f) << "the first stays at its hit";
    for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(heights[i] - heights[i - 1], 1.5f, 1e-4f) << "each a line over the last";

    shots.Raise(OnShotEventArg({30, 0.5f, 0}, 10, false));
    EXPECT_FLOAT_EQ(y(4), 2.5f) << "a hit elsewhere is not lifted";
    shots.Raise(OnShotEventArg({0, 0.5f, 9}, 10, false));
    EXPECT_FLOAT_EQ(y(5), 2.5f) << "nor one nearer or further along the view";
    // One second outlasts both the 0.9 s for which a number counts as a neighbour and the text's
    // own fade, delay and float, which come to 0.8 s even end to end.
    w.StepSeconds(1.0);
    shots.Raise(OnShotEventArg({0, 0.5f, 0}, 10, false));
    int active = 0;
    const std::vector<bool> on = feedback_test::Showing(holder);
    for (size_t i = 0; i < on.size(); ++i) {
        if (!on[i]) continue;
        const FloatingText::FloatingCanvas* text = Texts(holder)[i];
        ++active;
        EXPECT_FLOAT_EQ(text->Place().Position().y, 2.5f) << "the stacked ones have gone: back at the hit";
    }
    // Without this count the loop above would also pass if no text were showing at all.
    EXPECT_EQ(active, 1);
}

// The loop keeps its own plain model of the rule beside the listener and compares the two after
// every hit. The model has to repeat the float operations in the same form, since even a rounding
// difference fails the comparison.
TEST(DamageFloatingText, StacksEveryNumberWhereLiftingItOverEachRecentNeighbourInTurnPutsIt) {
    // Barrages over a few spots, a frame or two apart, so numbers stack, age out and stack again: each
    // lands, bit for bit, where the rule puts it: pass after pass over the eight last numbers (those of
    // the last 0.9 s within 2.5 lines across and one line along the view), each lifting it a line over
    // one it overlaps by less than a line, until a pass lifts it no more.
    kv::test::TestWorld w;
    TextTemplate t;
    GameEventShotArg shots;
    constexpr float kHeight = 2, kStagger = 0.8f, kLine = 1.5f;
    kv::SceneObject& holder = BuildDamageTexts(w, t, shots, 8, [&](DamageFloatingText& d) {
        SetField(d, "height", kHeight);
        SetField(d, "stagger", kStagger);
        SetField(d, "lineHeight", kLine);
    });
    struct Shown {
        kv::Vec3 at;
        // Far enough in the past that an entry not yet filled is too old to count as a neighbour.
        double time = -1e9;
    };
    // As many entries as the pool has texts, overwritten oldest first, so entry and text stay in
    // step.
    std::array<Shown, 8> shown{};
    size_t next = 0;
    bool flip = false;
    // The fixed seed makes the barrage the same on every run, so a failing index can be
    // reproduced.
    kv::Rng rng(7);
    int stackedTwice = 0;
    for (int i = 0; i < 400; ++i) {
        // Time moves only before some of the hits. The others land in the same instant and must
        // stack, while longer gaps let older entries age out.
        if (rng.Range(0, 3) == 0) w.Step(rng.Range(1, 40));
        // Spots 1.7 apart are well inside the 3.75 reach across, so neighbouring spots stack
        // together. Along the view two hits can be up to 2.4 apart, which falls on both sides of
        // the 1.5 limit.
        const kv::Vec3 hit{static_cast<float>(rng.Range(0, 3)) * 1.7f + rng.Range(-0.6f, 0.6f), 0.5f,
                           rng.Range(-1.2f, 1.2f)};
        shots.Raise(OnShotEventArg(hit, 10, false));
        // Flipped before use, so the first hit goes left, as in the listener.
        flip = !flip;
        kv::Vec3 want = hit + kv::Vec3{flip ? -kStagger : kStagger, kHeight, 0};
        const double now = kv::Time::GameTime();
        // One pass is not enough, because a lift can run into an entry already looked at. With
        // entries stored at 4 and then 2.5, a number at 2.5 passes the first (exactly a line
        // away), is lifted to 4 over the second, and only the next pass lifts it to 5.5. The bound
        // ends the loop even if lifts keep coming.
        for (size_t pass = 0; pass < shown.size(); ++pass) {
            bool lifted = false;
            for (const Shown& s : shown) {
                if (now - s.time > 0.9) continue;
                if (std::fabs(s.at.x - want.x) < 2.5f * kLine && std::fabs(s.at.z - want.z) < kLine &&
                    std::fabs(s.at.y - want.y) < kLine) {
                    want.y = s.at.y + kLine;
                    lifted = true;
                }
            }
            if (!lifted) break;
        }
        // Counts the hits lifted by two lines or more, here to 5.5 or higher. The total is checked
        // at the end, so the test cannot pass on hits that hardly ever meet.
        if (want.y >= hit.y + kHeight + 2 * kLine) ++stackedTwice;
        shown[next] = {want, now};
        next = (next + 1) % shown.size();
        const kv::Vec3 got = Texts(holder)[static_cast<size_t>(i % 8)]->Place().Position();
        // Compares bits, with no tolerance. It stops at the first mismatch because later heights
        // build on the recorded ones, and one error would spread through the rest.
        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << i << ": " << got << " " << want;
    }
    EXPECT_GT(stackedTwice, 20) << "the barrages stack";
}

TEST(HealFloatingText, AHealShowsPlusTheAmountAskedForAboveThePlayersShip) {
    kv::test::TestWorld w;
    auto data = combat_test::MakeHealthData(100);
    auto& ship = combat_test::AddShip<PlayerHealth>(w, "Player", {4, 0, -3}, *data, "Player");
    w.Step();  // the health fills itself at its start
    TextTemplate t;
    kv::SceneObject& holder = Build(w, "Heal", [&](kv::SceneObject& o) {
        AddManager(o, t, {});
        auto& h = o.AddComponent<HealFloatingText>();
        // Only the colour is set. Nothing here gives the listener the ship or a height, so the
        // position checked below comes from its own lookup and default.
        SetField(h, "color", kv::Rgba{0, 1, 0, 1});
    });
    ship.SetCurrentHealth(97);
    ship.Heal(5);  // only 3 fit; the text shows what was asked
    FloatingText::FloatingCanvas* shown = Texts(holder)[0];
    // A heal is written without a decimal, unlike the damage numbers.
    EXPECT_EQ(shown->Label()->text, "+5");
    EXPECT_TRUE(shown->Place().Position() == kv::Vec3(4, 2, -3)) << "two units above the ship by default";
    // The template's label is white, so a red of 0 shows that the colour was applied.
    EXPECT_FLOAT_EQ(shown->Label()->color.r, 0);
}

TEST(FloatingText, ARandomTextIsOneOfTheListInOneOfTheColoursAndNoneWithoutThem) {
    kv::test::TestWorld w;
    TextTemplate t;
    FloatingText::FloatingTextManager* manager = nullptr;
    kv::SceneObject& holder = Build(w, "Texts", [&](kv::SceneObject& o) { manager = &AddManager(o, t, {.pool = 8}); });
    // Seeded so that the checks for more than one text and for both colours give the same result
    // on every run.
    kv::Random::Seed(7);
    // This call must not use up a text either: the loop below expects its first spawn on text 0.
    manager->SpawnRandomText({1, 0, 2});
    for (bool on : feedback_test::Showing(holder)) EXPECT_FALSE(on) << "no list, no text";
    SetField(*manager, "randomTexts", std::vector<std::string>{"Nice!", "Boom!", "Sunk!"});
    SetField(*manager, "colors", std::vector<kv::Rgba>{kv::Rgba{1, 0, 0, 1}, kv::Rgba{0, 0, 1, 1}});
    std::set<std::string> texts;
    std::set<float> reds;
    // Eight spawns fill the pool of eight exactly once, so index `i` is always the text just
    // spawned.
    for (int i = 0; i < 8; ++i) {
        manager->SpawnRandomText({1, 0, 2});
        const FloatingText::FloatingCanvas* shown = Texts(holder)[static_cast<size_t>(i)];
        texts.insert(shown->Label()->text);
        // Red alone identifies the colour: 1 for the first in the list, 0 for the second.
        reds.insert(shown->Label()->color.r);
        EXPECT_TRUE(shown->Place().Position() == kv::Vec3(1, 0, 2)) << "at the point, as every text";
    }
    for (const std::string& text : texts) EXPECT_TRUE(text == "Nice!" || text == "Boom!" || text == "Sunk!") << text;
    EXPECT_GT(texts.size(), 1u) << "drawn at random, not always the first";
    EXPECT_EQ(reds, (std::set<float>{0.0f, 1.0f})) << "both colours come up";
}

}  // namespace
