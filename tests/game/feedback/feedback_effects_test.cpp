// The small feedback components: edge markers, health bars, explosions, haptics, shakes, sound pitch,
// the billboard and the test arc.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/routines/routine.h"
#include "engine/services/audio.h"
#include "engine/services/audio_source.h"
#include "engine/services/haptics.h"
#include "engine/tween/tween_service.h"
#include "game/ai/enemy_health.h"
#include "game/feedback/audio_randomizer.h"
#include "engine/math/same_bits.h"
#include "game/feedback/billboard.h"
#include "game/libraries/utilities/seen_only.h"
#include "game/feedback/cannon_ball_test.h"
#include "game/feedback/damage_shaker.h"
#include "game/feedback/enemy_indicator_controller.h"
#include "game/feedback/explosion_particle_pool.h"
#include "tests/game/feedback/feedback_support.h"
#include "tests/support/test_world.h"
#include "tests/support/drawn_frames.h"
#include "game/feedback/haptic_controller.h"
#include "game/feedback/haptic_manager.h"
#include "game/feedback/health_bar.h"
#include "game/feedback/hint_see_through.h"

namespace {

using feedback_test::Build;
using feedback_test::SetField;

// The dot product of two unit quaternions is the cosine of half the angle between them, so a dot
// of 0.5 gives acos 60 degrees, doubled to 120. The absolute value is there because q and -q are
// the same rotation, and the cap at 1 keeps a dot rounded just above 1 from turning acos into NaN.
float DegreesBetween(kv::Quat a, kv::Quat b) {
    const float d = std::min(1.0f, std::fabs(kv::Quat::Dot(a, b)));
    return 2 * std::acos(d) * kv::Mathf::Rad2Deg;
}

/// A health bar showing `ship`'s health, its fill image starting at `startFill`; returns the fill
/// image.
kv::UiImage& AddHealthBar(kv::test::TestWorld& w, GameCore::Combat::Health& ship, float startFill = 1) {
    // Set inside the builder and dereferenced at the end, so the builder has to have run by the
    // time Build returns. The bar gets its image and its health there too, before the caller takes
    // its first step.
    kv::UiImage* fill = nullptr;
    Build(w, "Bar", [&](kv::SceneObject& o) {
        o.AddComponent<kv::UiRect>();
        fill = &o.AddComponent<kv::UiImage>();
        fill->fillAmount = startFill;
        auto& bar = o.AddComponent<GameCore::Combat::UI::HealthBar>();
        SetField(bar, "image", kv::Ref<kv::UiImage>(fill));
        SetField(bar, "health", kv::Ref<GameCore::Combat::Health>(&ship));
    });
    return *fill;
}

// A marker's middle is kept 50 pixels inside each border, which on a 540 by 960 screen means x
// from 50 to 490 and y from 50 to 910. A point at {900, 940} is beyond the right border only, yet
// its y of 940 is pulled down to 910 as well.
TEST(EnemyIndicator, MarkersSitAtTheEdgeTheEnemyLiesBeyondFiftyPixelsIn) {
    struct Case {
        const char* what;
        kv::Vec2 p;
        bool onScreen;
        kv::Vec2 marker;
    };
    const kv::Vec2 screen{540, 960};
    const Case cases[] = {
        {"straight above the top", {200, 1500}, false, {200, 910}},
        {"beyond the bottom-left corner", {-30, -400}, false, {50, 50}},
        // Held in from the edge it does not lie beyond too, so that it never hangs off the screen.
        {"beyond the right, near the top", {900, 940}, false, {490, 910}},
        {"above, near the right corner", {535, 1500}, false, {490, 910}},
        {"below, at the left border", {3, -20}, false, {50, 50}},
        {"exactly on the right border", {540, 300}, true, {540, 300}},
        {"inside, close to an edge", {10, 955}, true, {10, 955}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as the opposite of the expected answer, so a call that failed to write the flag
        // would fail the check below.
        bool onScreen = !c.onScreen;
        const kv::Vec2 at = EnemyIndicatorController::MarkerPosition(c.p, screen, onScreen);
        EXPECT_EQ(onScreen, c.onScreen);
        // For a point on the screen only the flag counts; the place returned with it is not
        // checked.
        if (!c.onScreen) {
            EXPECT_FLOAT_EQ(at.x, c.marker.x);
            EXPECT_FLOAT_EQ(at.y, c.marker.y);
        }
    }
}

// The last argument is the height of a band at the top in which no marker may stand. 190 on a
// screen of 960 lowers the upper limit to 770, while 10 is less than the usual margin of 50, so
// the limit stays at 910: the larger of the two wins.
TEST(EnemyIndicator, MarkersAtTheTopStayBelowTheBandKeptForTheBarAndTheCoins) {
    const kv::Vec2 screen{540, 960};
    bool onScreen = true;
    kv::Vec2 at = EnemyIndicatorController::MarkerPosition({520, 1400}, screen, onScreen, 190);
    EXPECT_FALSE(onScreen);
    EXPECT_FLOAT_EQ(at.x, 490);
    EXPECT_FLOAT_EQ(at.y, 770);
    at = EnemyIndicatorController::MarkerPosition({900, 950}, screen, onScreen, 190);
    EXPECT_FLOAT_EQ(at.y, 770) << "beside the band too";
    at = EnemyIndicatorController::MarkerPosition({900, 300}, screen, onScreen, 190);
    EXPECT_FLOAT_EQ(at.y, 300) << "lower down the band changes nothing";
    at = EnemyIndicatorController::MarkerPosition({200, 1400}, screen, onScreen, 10);
    EXPECT_FLOAT_EQ(at.y, 910) << "never closer than the margin";
    // On a screen 60 pixels wide the margins cross, with a lower limit of 50 above an upper limit
    // of 10. No place is right then, so the test asks only for finite numbers.
    at = EnemyIndicatorController::MarkerPosition({200, -100}, {60, 60}, onScreen, 190);
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y)) << "a screen smaller than the margins";
}

// Markers are looked up by the enemy's place in the tracked list, which follows the order in which
// the ships were added. When ships sink the list closes up, and each survivor has to take its own
// marker along to its new index.
TEST(EnemyIndicator, SunkEnemiesLoseTheirMarkersAndTheOthersKeepTheirOwn) {
    kv::test::TestWorld w;
    feedback_test::TopCamera(w);
    auto data = combat_test::MakeHealthData(10);
    auto& east = combat_test::AddShip<EnemyHealth>(w, "East", {200, 0, 0}, *data);
    auto& seen = combat_test::AddShip<EnemyHealth>(w, "Seen", {0, 0, 0}, *data);
    auto& north = combat_test::AddShip<EnemyHealth>(w, "North", {0, 0, 300}, *data);
    auto& west = combat_test::AddShip<EnemyHealth>(w, "West", {-200, 0, 0}, *data);
    auto marker = kv::SceneObject::CreateDetached("Marker");
    kv::UiRect& markerRect = marker->AddComponent<kv::UiRect>();
    markerRect.size = {40, 40};
    EnemyIndicatorController* c = nullptr;
    Build(w, "Markers", [&](kv::SceneObject& o) {
        c = &o.AddComponent<EnemyIndicatorController>();
        SetField(*c, "indicatorTemplate", kv::Ref<kv::UiRect>(&markerRect));
    });
    // The controller finds the ships and places the markers during a step, so nothing can be asked
    // of it before this one.
    w.Step();
    ASSERT_EQ(c->TrackedCount(), 4u);
    auto pixel = [](kv::UiRect* m) { return m->GetScreenRect().Center(); };
    EXPECT_FLOAT_EQ(pixel(c->Marker(0)).x, 490);
    EXPECT_FALSE(c->Marker(1)->Owner().ActiveSelf()) << "an enemy in view has no marker";
    EXPECT_FLOAT_EQ(pixel(c->Marker(2)).y, 910);
    EXPECT_FLOAT_EQ(pixel(c->Marker(3)).x, 50);

    // North stands third here and first once East and Seen are gone. Comparing the pointer shows
    // that the same marker object moved along with it, which comparing positions alone would not
    // prove.
    kv::UiRect* northMarker = c->Marker(2);
    // A hit of 100 on a health of 10 sinks the ship at once.
    east.TakeDamage(100);
    seen.TakeDamage(100);
    w.Step();
    ASSERT_EQ(c->TrackedCount(), 2u);
    EXPECT_EQ(c->Marker(0), northMarker) << "the survivors keep their own markers, in order";
    EXPECT_FLOAT_EQ(pixel(c->Marker(1)).x, 50);
    (void)north;
    (void)west;
}

// Each entry holds a place, the number of enemies it stands for and the index of its leader.
// Merged places are weighted by count: 300 and 320 give 310 for two, and 350, then 40 away and so
// within 46, gives (2 * 310 + 350) / 3 = 323.33 for three. The leader is the lowest enemy index,
// whatever the order in the list.
TEST(EnemyIndicator, MarkersThatWouldTouchMergeIntoOneAtTheirMeanPlaceWithTheirCount) {
    using Placed = EnemyIndicatorController::Placed;
    struct Case {
        const char* what;
        std::vector<Placed> in;
        std::vector<Placed> out;
    };
    // In the row of eight, 100 and 130 merge at 115, and 160 is 45 from that, so the three stand
    // at 130. 190 is 60 from there and begins the next group, which gathers 220 and 250 to stand
    // at 220. The last two meet at 295.
    const std::vector<Case> cases = {
        {"apart stay apart", {{{490, 300}, 1, 0}, {{490, 400}, 1, 1}}, {{{490, 300}, 1, 0}, {{490, 400}, 1, 1}}},
        {"two touching merge", {{{490, 300}, 1, 0}, {{490, 320}, 1, 1}}, {{{490, 310}, 2, 0}}},
        // The first two merge at 310, which then touches the third: all three stand as one.
        {"a chain merges whole", {{{490, 300}, 1, 0}, {{490, 320}, 1, 1}, {{490, 350}, 1, 2}}, {{{490, 970.0f / 3}, 3, 0}}},
        // Eight in a row along the top, each overlapping the next: three markers that no longer touch.
        {"eight in a row", {{{100, 910}, 1, 0}, {{130, 910}, 1, 1}, {{160, 910}, 1, 2}, {{190, 910}, 1, 3},
                            {{220, 910}, 1, 4}, {{250, 910}, 1, 5}, {{280, 910}, 1, 6}, {{310, 910}, 1, 7}},
         {{{130, 910}, 3, 0}, {{220, 910}, 3, 3}, {{295, 910}, 2, 6}}},
        {"a pair on one spot is one", {{{490, 500}, 1, 0}, {{490, 500}, 1, 1}}, {{{490, 500}, 2, 0}}},
        {"the leader is the first enemy", {{{50, 50}, 1, 3}, {{60, 50}, 1, 1}}, {{{55, 50}, 2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Merge works on the list it is given and shortens it, so each case hands it a copy.
        std::vector<Placed> m = c.in;
        EnemyIndicatorController::Merge(m, 46);
        ASSERT_EQ(m.size(), c.out.size());
        for (size_t i = 0; i < m.size(); ++i) {
            EXPECT_NEAR(m[i].at.x, c.out[i].at.x, 1e-3f);
            EXPECT_NEAR(m[i].at.y, c.out[i].at.y, 1e-3f);
            EXPECT_EQ(m[i].count, c.out[i].count);
            EXPECT_EQ(m[i].leader, c.out[i].leader);
        }
        // Merging moves markers, and a moved one may come within reach of another. Checking every
        // pair of the result, not just neighbours, shows that the merging went on until nothing
        // touched.
        for (size_t i = 0; i < m.size(); ++i) {
            for (size_t j = i + 1; j < m.size(); ++j) EXPECT_GE(kv::Vec2::Distance(m[i].at, m[j].at), 46) << "none overlap";
        }
    }
}

// The marker's half size is 23, so its middle has to end 23 pixels and a hair of 0.01 outside the
// element. For the button spanning 256 to 404 upwards, that is 404 + 23.01 = 427.01 above it or
// 256 - 23.01 = 232.99 below it, and the nearer side is taken.
TEST(EnemyIndicator, AMarkerOnAnElementToKeepClearSlidesAlongItsEdgePastIt) {
    // `lo` and `hi` bound the marker's middle, not its border; the upper y of 760 leaves a band of
    // 200 free at the top. A slide that would leave these bounds is no room.
    const kv::Vec2 screen{540, 960}, lo{50, 50}, hi{490, 760};
    const kv::ScreenRect skillButton{{392, 256}, {540, 404}};  // bottom right, on the right edge
    struct Case {
        const char* what;
        kv::Vec2 at;
        kv::ScreenRect clear;
        kv::Vec2 out;
    };
    // The order of choice shows in the last three cases. A full-height element leaves no place up
    // or down the right edge, so the marker goes inwards to 400 - 23.01 = 376.99. The wide hint
    // leaves none sideways, since 20 - 23 is below 50 and 520 + 23 above 490, so it goes down to
    // 600 - 23.01. An element covering the whole screen leaves the marker where it is.
    const Case cases[] = {
        {"clear of it: stays", {490, 600}, skillButton, {490, 600}},
        {"on it, nearer its top: slides up", {490, 380}, skillButton, {490, 427.01f}},
        {"on it, nearer its foot: slides down", {490, 270}, skillButton, {490, 232.99f}},
        {"at the bottom edge under it: slides across", {420, 50}, {{392, 0}, {540, 120}}, {368.99f, 50}},
        {"no room along the edge: in past it", {490, 400}, {{400, 0}, {540, 960}}, {376.99f, 400}},
        {"a hint as wide as the screen under the top band: below it", {300, 760}, {{20, 600}, {520, 800}}, {300, 576.99f}},
        {"no room at all: stays", {490, 400}, {{0, 0}, {540, 960}}, {490, 400}},
    };
    for (const Case& c : cases) {
        const kv::Vec2 out = EnemyIndicatorController::SlidePast(c.at, c.clear, 23, screen, lo, hi);
        EXPECT_NEAR(out.x, c.out.x, 1e-2f) << c.what;
        EXPECT_NEAR(out.y, c.out.y, 1e-2f) << c.what;
    }
}

// Slid only to the element's edge, a marker touched it: the skill button's count badge and a marker
// above it read as one blob.
TEST(EnemyIndicator, AMarkerSlidPastAnElementKeepsAGapFromIt) {
    kv::test::TestWorld w;
    feedback_test::TopCamera(w);
    auto data = combat_test::MakeHealthData(10);
    combat_test::AddShip<EnemyHealth>(w, "East", {200, 0, 0}, *data);  // its marker on the right edge, at 480
    auto marker = kv::SceneObject::CreateDetached("Marker");
    marker->AddComponent<kv::UiRect>().size = {46, 46};
    kv::UiRect* button = nullptr;
    Build(w, "Button", [&](kv::SceneObject& o) {
        button = &o.AddComponent<kv::UiRect>();
        // The anchor is the middle of the right border, (540, 480), and the offset puts the
        // button's middle at (490, 490). The marker's own place at 480 lies below that middle, so
        // the foot is the nearer side and the marker slides down; at equal heights the direction
        // would hang on a tie.
        button->anchorMin = button->anchorMax = {1, 0.5f};
        button->size = {100, 100};
        button->position = {-50, 10};  // 440..540 across, 440..540 up: the marker's place lies on it
    });
    EnemyIndicatorController* c = nullptr;
    Build(w, "Markers", [&](kv::SceneObject& o) {
        c = &o.AddComponent<EnemyIndicatorController>();
        SetField(*c, "indicatorTemplate", kv::Ref<kv::UiRect>(marker->GetComponent<kv::UiRect>()));
        SetField(*c, "keepClear", std::vector<kv::Ref<kv::UiRect>>{kv::Ref<kv::UiRect>(button)});
    });
    w.Step();
    ASSERT_EQ(c->MarkerCount(0), 1);
    const kv::ScreenRect m = c->Marker(0)->GetScreenRect(), b = button->GetScreenRect();
    // Makes sure the button stands where the numbers above assume, or the gap measured next would
    // mean nothing.
    ASSERT_NEAR(b.min.y, 440, 1e-3f);
    EXPECT_FLOAT_EQ(m.Center().x, 490) << "still on its edge";
    // Bounded on both sides: at least the clearance, and less than a pixel more, so that a marker
    // thrown far down the edge fails as well.
    EXPECT_GE(b.min.y - m.max.y, EnemyIndicatorController::kClearance) << "below it, a gap between them";
    EXPECT_LT(b.min.y - m.max.y, EnemyIndicatorController::kClearance + 1);
}

// A marker's count badge stands out of its corner: two markers a little more than a marker apart showed
// the first one's badge over the second.
TEST(EnemyIndicator, MarkersNearEnoughForABadgeToReachTheOtherMerge) {
    kv::test::TestWorld w;
    kv::Camera& camera = feedback_test::TopCamera(w);
    auto data = combat_test::MakeHealthData(10);
    combat_test::AddShip<EnemyHealth>(w, "East", {200, 0, 0}, *data);
    combat_test::AddShip<EnemyHealth>(w, "East, a little north", {200, 0, 1.3f}, *data);
    auto marker = kv::SceneObject::CreateDetached("Marker");
    marker->AddComponent<kv::UiRect>().size = {46, 46};
    EnemyIndicatorController* c = nullptr;
    Build(w, "Markers", [&](kv::SceneObject& o) {
        c = &o.AddComponent<EnemyIndicatorController>();
        SetField(*c, "indicatorTemplate", kv::Ref<kv::UiRect>(marker->GetComponent<kv::UiRect>()));
    });
    // The test proves something only while the two markers stand in a narrow window, wider than
    // 2.2 * 23 + 3 = 53.6 pixels and narrower than 19 + 15 + 23 = 57. Change the camera, the
    // screen or the 1.3 and these two asserts fail first, before the merge is judged.
    const float apart = camera.WorldToScreen({200, 0, 1.3f}).y - camera.WorldToScreen({200, 0, 0}).y;
    ASSERT_GT(apart, 2.2f * 23 + 3) << "farther apart than two markers side by side";
    ASSERT_LT(apart, 57) << "nearer than the badge's reach (19 + 15 from the middle) and half a marker";
    w.Step();
    EXPECT_EQ(c->MarkerCount(0), 2);
    EXPECT_EQ(c->MarkerCount(1), 0);
}

// An enemy's marker count is the number of enemies its marker stands for. It is 0 both for one
// merged into another's marker and for one that needs no marker, so the five ships here give 3, 0,
// 0, 1 and 0.
TEST(EnemyIndicator, EnemiesInOneDirectionShareAMarkerAndAShipHalfInViewHasNone) {
    kv::test::TestWorld w;
    feedback_test::TopCamera(w);
    auto data = combat_test::MakeHealthData(10);
    auto& a = combat_test::AddShip<EnemyHealth>(w, "East A", {200, 0, 0}, *data);
    combat_test::AddShip<EnemyHealth>(w, "East B", {200, 0, 0.3f}, *data);
    combat_test::AddShip<EnemyHealth>(w, "East C", {200, 0, -0.3f}, *data);
    combat_test::AddShip<EnemyHealth>(w, "South", {0, 0, -300}, *data);
    // Judged by its middle alone this ship would be off the screen and get a marker; the hull
    // still in view has to count.
    combat_test::AddShip<EnemyHealth>(w, "Edge", {6.7f, 0, 0}, *data);  // its middle a few pixels past the right
    auto marker = kv::SceneObject::CreateDetached("Marker");
    kv::UiRect& markerRect = marker->AddComponent<kv::UiRect>();
    markerRect.size = {46, 46};
    // The badge and its text are found by the names "Count" and "Number" in the checks below, so
    // these have to match.
    kv::SceneObject& badge = marker->CreateChild("Count");
    badge.AddComponent<kv::UiRect>();
    kv::SceneObject& number = badge.CreateChild("Number");
    number.AddComponent<kv::UiRect>();
    number.AddComponent<kv::UiText>();
    // The template's badge starts switched off, so seeing it on in a marker's copy proves that the
    // count switched it on.
    badge.SetActive(false);
    EnemyIndicatorController* c = nullptr;
    Build(w, "Markers", [&](kv::SceneObject& o) {
        c = &o.AddComponent<EnemyIndicatorController>();
        SetField(*c, "indicatorTemplate", kv::Ref<kv::UiRect>(&markerRect));
    });
    w.Step();
    ASSERT_EQ(c->TrackedCount(), 5u);
    EXPECT_EQ(c->MarkerCount(0), 3) << "the first of the three shows them all";
    EXPECT_EQ(c->MarkerCount(1), 0);
    EXPECT_EQ(c->MarkerCount(2), 0);
    EXPECT_FALSE(c->Marker(1)->Owner().ActiveSelf());
    EXPECT_EQ(c->MarkerCount(3), 1);
    EXPECT_EQ(c->MarkerCount(4), 0) << "half its hull is on the screen";
    auto* shown = c->Marker(0)->Owner().FindChild("Count");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->ActiveSelf());
    EXPECT_EQ(shown->FindChild("Number")->GetComponent<kv::UiText>()->Text(), "3");
    EXPECT_FALSE(c->Marker(3)->Owner().FindChild("Count")->ActiveSelf()) << "one enemy: no count";

    // With East A gone the list closes up: index 0 is now East B, which takes over as leader with
    // East C behind it.
    a.TakeDamage(100);
    w.Step();
    EXPECT_EQ(c->MarkerCount(0), 2) << "the next of them leads, counting the two left";
    EXPECT_EQ(c->Marker(0)->Owner().FindChild("Count")->FindChild("Number")->GetComponent<kv::UiText>()->Text(), "2");
}

TEST(TutorialHint, FadesWhileAnEnemyShipIsUnderItAndComesBackOnceItHasPassed) {
    kv::test::TestWorld w(0.05);
    feedback_test::TopCamera(w);
    auto data = combat_test::MakeHealthData(10);
    auto& enemy = combat_test::AddShip<EnemyHealth>(w, "Enemy", {60, 0, 0}, *data);  // beside the hint
    kv::UiImage* back = nullptr;
    kv::UiText* line = nullptr;
    GameCore::HintSeeThrough* hint = nullptr;
    Build(w, "Hint", [&](kv::SceneObject& o) {
        o.AddComponent<kv::UiRect>().size = {200, 100};  // the middle of the screen
        back = &o.AddComponent<kv::UiImage>();
        // Four different values, so that a fade touching a colour channel, or setting the alpha
        // outright instead of scaling 0.9, shows in the checks.
        back->color = {0.1f, 0.2f, 0.3f, 0.9f};
        kv::SceneObject& text = o.CreateChild("Line");
        text.AddComponent<kv::UiRect>();
        line = &text.AddComponent<kv::UiText>();
        hint = &o.AddComponent<GameCore::HintSeeThrough>();
    });
    w.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(hint->Shown(), 1) << "a ship beside it is no ship under it";
    EXPECT_FLOAT_EQ(back->color.a, 0.9f);

    enemy.Place().SetPosition({0, 0, 1});
    // One frame of 0.05 s, short enough to catch the fade under way: strictly between full and
    // `seeThroughAlpha`.
    w.Step();
    EXPECT_GT(hint->Shown(), hint->seeThroughAlpha) << "it fades, not blinks";
    EXPECT_LT(hint->Shown(), 1);
    w.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(hint->Shown(), hint->seeThroughAlpha);
    // The fade multiplies each part's own alpha, so the backdrop ends at 0.9 times the factor and
    // the text, which began at 1, at the factor itself.
    EXPECT_FLOAT_EQ(back->color.a, 0.9f * hint->seeThroughAlpha) << "everything in it fades alike";
    EXPECT_FLOAT_EQ(line->color.a, hint->seeThroughAlpha);
    EXPECT_FLOAT_EQ(back->color.r, 0.1f);

    enemy.TakeDamage(100);
    // Coming back to exactly 0.9 and 1 needs the alphas from before the fade; scaling the faded
    // values again would drift away from them.
    w.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(hint->Shown(), 1) << "a sunk ship is passed";
    EXPECT_FLOAT_EQ(back->color.a, 0.9f);
    EXPECT_FLOAT_EQ(line->color.a, 1);
}

TEST(HealthBar, TheFillEasesToTheShareOfHealthLeftOverAQuarterSecond) {
    kv::test::TestWorld w(0.05);
    kv::test::DrawnFrames drawn(w.runtime);
    auto data = combat_test::MakeHealthData(120);
    auto& ship = combat_test::AddShip(w, "Ship", {}, *data);
    kv::UiImage* fill = &AddHealthBar(w, ship, 0);
    w.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(fill->fillAmount, 1) << "full once the health has filled itself";
    ship.TakeDamage(90);
    w.Step(2);
    EXPECT_GT(fill->fillAmount, 0.25f);
    EXPECT_LT(fill->fillAmount, 1);
    w.StepSeconds(0.2);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.25f);
}

// A hit comes every 0.05 s, so each one finds the previous fill still running. The new fill has to
// replace it, which keeps the tween count one above the idle count. Two fills side by side would
// both write the bar and could push it back up. Eight hits of 5 leave 60 of 100.
TEST(HealthBar, ABarrageOfHitsRunsOneFillThatEasesOnFromWhereTheLastStood) {
    kv::test::TestWorld w(0.05);
    kv::test::DrawnFrames drawn(w.runtime);
    auto data = combat_test::MakeHealthData(100);
    auto& ship = combat_test::AddShip(w, "Ship", {}, *data);
    kv::UiImage* fill = &AddHealthBar(w, ship);
    w.StepSeconds(0.3);
    auto& tweens = w.runtime.GetService<kv::TweenService>();
    const size_t before = tweens.ActiveCount();
    float last = fill->fillAmount;
    for (int hit = 0; hit < 8; ++hit) {
        ship.TakeDamage(5);
        w.Step();
        EXPECT_EQ(tweens.ActiveCount(), before + 1) << "one fill, hit " << hit;
        EXPECT_LT(fill->fillAmount, last) << "easing on down, never back up";
        last = fill->fillAmount;
    }
    w.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.6f);
    EXPECT_EQ(tweens.ActiveCount(), before);
}

TEST(HealthBar, WhileNothingDrawsAFillHasNoTweenYetWritesWhatItsTweenWouldHaveWhenItWould) {
    // Hits at uneven times, some during a running fill, over uneven and paused frames, and over frames of
    // 1/60 s (whose sums fall a hair short of the quarter second). Drawn, the fill is a tween written every
    // frame; headless there is none, yet a fill replaced leaves the bar where the tween stood, and a
    // fill's end lands in the same frame with the same bits.
    for (const std::vector<double>& frames :
         {std::vector<double>{1 / 60.0, 0.031, 1 / 45.0, 0.004, 0.07, 1 / 60.0}, std::vector<double>{1 / 60.0}}) {
        struct Run {
            std::vector<float> afterHits;  // the bar right after each hit
            std::vector<int> settled;      // each frame: whether the bar stands at the health's share
            size_t tweens = 0;
        };
        // Plays the same 200 frames in a fresh world, drawn or headless. The hits fall on 15
        // frames and take at most 7 health each, 105 of 1000 in all, so the ship stays afloat
        // throughout.
        auto play = [&](bool drawn) {
            kv::test::TestWorld w;
            // Declared after the world, so it is destroyed before the runtime it was given.
            std::optional<kv::test::DrawnFrames> seen;
            if (drawn) seen.emplace(w.runtime);
            auto data = combat_test::MakeHealthData(1000);
            auto& ship = combat_test::AddShip(w, "Ship", {}, *data);
            kv::UiImage* fill = &AddHealthBar(w, ship);
            Run run;
            for (int f = 0; f < 200; ++f) {
                // Stops time for the last three frames in each 37. Frames 73 and 183 have a hit
                // and are paused too, so a fill also begins while time stands still.
                w.runtime.GetTime().timeScale = f % 37 > 33 ? 0.0f : 1.0f;
                if (f % 23 == 4 || f % 29 == 9) {
                    ship.TakeDamage(static_cast<float>(3 + f % 5));
                    // Read before the next frame runs. Headless, this is the one moment at which a
                    // fill cut short shows: the hit itself has to work out where the tween would
                    // have stood and write that.
                    run.afterHits.push_back(fill->fillAmount);
                }
                w.runtime.Frame(frames[static_cast<size_t>(f) % frames.size()]);
                // Compared with plain equality on purpose: a finished fill has to leave exactly
                // this quotient in the bar, not a value near it.
                const float share = static_cast<float>(ship.CurrentHealth()) / 1000.0f;
                run.settled.push_back(fill->fillAmount == share);
                run.tweens = std::max(run.tweens, w.runtime.GetService<kv::TweenService>().ActiveCount());
            }
            return run;
        };
        const Run drawn = play(true), headless = play(false);
        // An assert, as the loop below indexes both lists by the drawn run's length.
        ASSERT_EQ(headless.afterHits.size(), drawn.afterHits.size());
        for (size_t i = 0; i < drawn.afterHits.size(); ++i) {
            EXPECT_EQ(kv::BitsOf(headless.afterHits[i]), kv::BitsOf(drawn.afterHits[i])) << "hit " << i;
        }
        EXPECT_EQ(headless.settled, drawn.settled) << "each fill ends in the same frame";
        // Guards against an empty success: two runs in which no fill ever finished, or in which
        // the drawn one had no tween, would agree as well.
        EXPECT_NE(std::count(drawn.settled.begin(), drawn.settled.end(), 1), 0);
        EXPECT_GT(drawn.tweens, 0u);
        EXPECT_EQ(headless.tweens, 0u) << "no tween headless";
    }
}

// Each landing effect test runs twice: on a plain explosion, which the pool plays itself, and on one with
// a component the pool does not know, whose copies are switched on and off.
struct LandingEffects : ::testing::TestWithParam<bool> {
    // The explosion is built detached, so it is only a template for the pool's copies. The haptics
    // backend is shared by the whole process, which is why a recorder is put in here and taken out
    // again after each test.
    void SetUp() override {
        recorder = std::make_shared<kv::HapticsRecorder>();
        kv::Haptics::SetBackend(recorder);
        explosion = kv::SceneObject::CreateDetached("Explosion");
        particle = &explosion->AddComponent<Particle>();
        if (GetParam()) {
            kv::TypeRegistry::Register<kv::test::Recorder>();
            explosion->AddComponent<kv::test::Recorder>();
        }
    }
    // Both hold static state. Without this, the test that turns `hapticEnabled` off would silence
    // the tests that run after it.
    void TearDown() override {
        kv::Haptics::ResetForTests();
        HapticManager::ResetForTests();
    }
    // The pool and the haptic controller sit on one object and listen to the same event. Switching
    // that object off therefore stops both at once, and a landing reaches the haptics on its own,
    // not by way of the pool.
    GameCore::Pools::ExplosionParticlePool& AddPool(int count) {
        GameCore::Pools::ExplosionParticlePool* pool = nullptr;
        poolObject = &Build(w, "Explosions", [&](kv::SceneObject& o) {
            pool = &o.AddComponent<GameCore::Pools::ExplosionParticlePool>();
            SetField(*pool, "objectTemplate", kv::Ref<Particle>(particle));
            SetField(*pool, "initialCount", count);
            SetField(*pool, "onShotEvent", kv::Ref<DataAssetEvents::GameEventVec3>(&landed));
            auto& haptic = o.AddComponent<HapticController>();
            SetField(haptic, "onShot", kv::Ref<DataAssetEvents::GameEventVec3>(&landed));
        });
        return *pool;
    }
    kv::test::TestWorld w{0.1};
    DataAssetEvents::GameEventVec3 landed;
    std::shared_ptr<kv::HapticsRecorder> recorder;
    std::unique_ptr<kv::SceneObject> explosion;
    Particle* particle = nullptr;
    kv::SceneObject* poolObject = nullptr;
};

// With two copies the third landing, at 0.5 s, takes copy 0 again while it is still on. The
// release from the first landing is not put off by that: it falls at 1.0 s, so at 1.1 s copy 0 is
// off after only about 0.6 s at its new place. Copy 1, shown at 0.5 s, lasts until 1.5 s.
TEST_P(LandingEffects, EachLandingShowsAnExplosionForOneSecondAndPlaysOneLightHaptic) {
    auto& pool = AddPool(2);
    w.Step();
    EXPECT_EQ(pool.PlaysCopies(), !GetParam());
    // The copy shows within the call itself; no step lies between the landing and the checks.
    landed.Raise({3, 0, 4});
    kv::SceneObject& first = poolObject->Child(0);
    EXPECT_TRUE(pool.Showing(0));
    EXPECT_FALSE(pool.Showing(1));
    EXPECT_TRUE(first.Place().Position() == kv::Vec3(3, 0, 4));
    w.StepSeconds(0.5);
    landed.Raise({5, 0, 5});
    landed.Raise({6, 0, 6});  // the ring does not grow: the first copy is handed out again
    EXPECT_TRUE(first.Place().Position() == kv::Vec3(6, 0, 6));
    w.StepSeconds(0.6);
    EXPECT_FALSE(pool.Showing(0)) << "still switched off by the first landing's routine";
    EXPECT_TRUE(pool.Showing(1));
    w.StepSeconds(0.5);
    EXPECT_FALSE(pool.Showing(1));
    EXPECT_EQ(recorder->played, std::vector<kv::HapticKind>(3, kv::HapticKind::LightImpact));
}

/// Begins a one-second routine of its own with each call, for comparing with the pool's releases.
class SecondLater : public kv::Component {
    KV_COMPONENT(SecondLater)
public:
    static void Describe(kv::Schema<SecondLater>&) {}
    // The flag is added before the routine starts, so the routine's index is already valid. It is
    // handed an index and not a reference, since the list grows with later calls.
    void Begin() {
        woke.push_back(false);
        StartRoutine(Wait(woke.size() - 1));
    }
    std::vector<bool> woke;

private:
    // The index is taken by value, so it is kept in the coroutine's own frame across the wait.
    kv::Routine Wait(size_t i) {
        co_await kv::WaitSeconds{1};
        woke[i] = true;
    }
};

// The pool keeps its releases in a queue of its own, yet each copy goes off in the very frame in which a
// one-second routine begun with its hand-out wakes: with frames of a sixtieth, copies handed out again
// while on, and a pause (time scale 0) that holds every wait.
TEST_P(LandingEffects, EachReleaseFallsInTheFrameAOneSecondRoutineBegunWithItsHandOutWakes) {
    w.frame = 1.0 / 60.0;
    auto& pool = AddPool(3);
    auto& clock = poolObject->AddComponent<SecondLater>();
    w.Step();
    // What the pool should be showing, worked out from the hand-outs and the woken routines alone
    // and compared with the pool after each frame.
    std::vector<bool> shown(3, false);
    size_t handedOut = 0, woken = 0;
    for (int frame = 0; frame < 260; ++frame) {
        // Twenty landings, one every seven frames. The ring of three comes round after 21 frames,
        // about a third of a second, so copies are taken again long before their second is up.
        if (frame % 7 == 0 && frame < 140) {
            landed.Raise({static_cast<float>(frame), 0, 0});
            clock.Begin();
            shown[handedOut++ % 3] = true;
        }
        // Thirty frames without time, with landings at 77, 84, 91 and 98 in the middle of them.
        // Waits begun before and during the pause both have to hold still.
        if (frame == 70) kv::Time::SetTimeScale(0);
        if (frame == 100) kv::Time::SetTimeScale(1);
        w.Step();
        // All waits are equally long, so they wake in the order they began and one counter is
        // enough. The copy is the hand-out's number modulo 3, and it goes off even if a later
        // landing has taken it in the meantime, as the pool does.
        for (; woken < clock.woke.size() && clock.woke[woken]; ++woken) shown[woken % 3] = false;
        for (size_t i = 0; i < 3; ++i) {
            ASSERT_EQ(pool.Showing(i), shown[i]) << "copy " << i << " after frame " << frame;
        }
    }
    // The last landing is at frame 133, after the pause, and its second is over well before frame
    // 260. Anything still waiting here was lost.
    EXPECT_EQ(woken, handedOut);
}

// The releases are the pool's routines: switching the pool's object off ends them, so a copy shown then
// stays on when the pool comes back, until its turn comes round again.
TEST_P(LandingEffects, SwitchingThePoolOffEndsTheReleasesStillWaiting) {
    auto& pool = AddPool(2);
    w.Step();
    landed.Raise({1, 0, 1});
    w.StepSeconds(0.5);
    poolObject->SetActive(false);
    poolObject->SetActive(true);
    // Twice the usual second, so a release that had merely been delayed by the switch would have
    // shown by now.
    w.StepSeconds(2);
    EXPECT_TRUE(pool.Showing(0));
    // Goes to copy 1: the ring carries on from where it stood before the pool was switched off.
    landed.Raise({2, 0, 2});
    w.StepSeconds(1.1);
    EXPECT_FALSE(pool.Showing(1)) << "a later hand-out is released again";
    EXPECT_TRUE(pool.Showing(0));
}

// Two kinds of silence are told apart. The first landing finds the whole object off, so nothing
// listens. The second finds it on and shows an explosion, so there only `hapticEnabled` can be
// what keeps the recorder empty.
TEST_P(LandingEffects, ADisabledPoolShowsNothingAndTheSwitchSilencesHaptics) {
    auto& pool = AddPool(2);
    w.Step();
    HapticManager::hapticEnabled = false;
    poolObject->SetActive(false);
    landed.Raise({1, 0, 1});
    EXPECT_FALSE(pool.Showing(0));
    poolObject->SetActive(true);
    landed.Raise({1, 0, 1});
    EXPECT_TRUE(pool.Showing(0));
    EXPECT_TRUE(recorder->played.empty());
}

// An empty ring has no copy to hand out, and the landing must get past it. The one recorded haptic
// shows that the event still reached the other listener. The error has to name both the object and
// the field, so that whoever set up the scene can find it.
TEST_P(LandingEffects, APoolWithoutCopiesIsReportedAtStartAndLandingsGoOn) {
    AddPool(0);
    w.Step();
    EXPECT_TRUE(w.log.Contains(kv::LogLevel::Error, {"Explosions", "initialCount"}));
    landed.Raise({1, 0, 1});
    EXPECT_EQ(recorder->played.size(), 1u);
}

// Names the two runs after the way the pool shows its copies, instead of the bare indices that
// would otherwise stand in the test names.
INSTANTIATE_TEST_SUITE_P(Explosions, LandingEffects, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Switched" : "Played"; });

TEST(DamageShaker, EveryHitShakesTheModelAndItSettlesBackWhereItWas) {
    kv::test::TestWorld w(0.05);
    kv::test::DrawnFrames drawn(w.runtime);
    auto data = combat_test::MakeHealthData(100);
    auto& ship = combat_test::AddShip(w, "Ship", {}, *data);
    kv::SceneObject& model = Build(w, "Model", [&](kv::SceneObject& o) {
        // A rest pose other than no rotation at all, so that a shake settling to zero instead of
        // to its starting pose is caught.
        o.Place().SetLocalRotation(kv::Quat::Euler(0, 30, 0));
        auto& shaker = o.AddComponent<GameCore::FX::DamageShaker>();
        SetField(shaker, "health", kv::Ref<GameCore::Combat::Health>(&ship));
        SetField(shaker, "duration", 0.5f);
    });
    w.Step();
    ship.TakeDamage(1);
    w.Step(3);
    const float moved = DegreesBetween(model.Place().LocalRotation(), kv::Quat::Euler(0, 30, 0));
    EXPECT_GT(moved, 0.01f);
    // Each axis swings by at most 1.75 degrees, and turns about three axes together come to no
    // more than their sum, 5.25.
    EXPECT_LE(moved, 3 * 1.75f) << "within the strength on each axis";
    w.StepSeconds(0.6);
    // Near a dot of 1 acos is very coarse: one float step below 1 already reads as about 0.04
    // degrees.
    EXPECT_LT(DegreesBetween(model.Place().LocalRotation(), kv::Quat::Euler(0, 30, 0)), 0.1f) << "float acos: a tenth of a degree is exact enough";
}

TEST(DamageShaker, WhileNothingDrawsBarsAndShakesWriteOnlyTheirEndsAndTakeTheSameRandomNumbers) {
    // Two hits, the second during the first one's shake; then the shared stream's next number tells
    // whether the shakes took the same numbers.
    struct Seen {
        std::vector<float> fills;  // after the first hit, then at the end
        kv::Quat midShake, atRest;
        float nextRandom = 0;
    };
    auto play = [](bool drawn) {
        // Both runs start the shared stream from the same seed; otherwise the last number drawn
        // could not be compared.
        kv::Random::Seed(5);
        kv::test::TestWorld w(0.05);
        std::optional<kv::test::DrawnFrames> frames;
        if (drawn) frames.emplace(w.runtime);
        auto data = combat_test::MakeHealthData(100);
        auto& ship = combat_test::AddShip(w, "Ship", {}, *data);
        kv::SceneObject& model = Build(w, "Model", [&](kv::SceneObject& o) {
            o.Place().SetLocalRotation(kv::Quat::Euler(0, 30, 0));
            auto& shaker = o.AddComponent<GameCore::FX::DamageShaker>();
            SetField(shaker, "health", kv::Ref<GameCore::Combat::Health>(&ship));
            SetField(shaker, "duration", 0.5f);
        });
        kv::UiImage* fill = &AddHealthBar(w, ship);
        w.StepSeconds(0.3);
        Seen s;
        ship.TakeDamage(30);
        // 0.15 s after the hit, inside both the quarter second of the fill and the half second of
        // the shake. The next hit therefore interrupts both.
        w.Step(3);
        s.fills.push_back(fill->fillAmount);
        s.midShake = model.Place().LocalRotation();
        ship.TakeDamage(20);
        w.StepSeconds(1);
        s.fills.push_back(fill->fillAmount);
        s.atRest = model.Place().LocalRotation();
        // Drawn after everything else. It matches between the runs only if the headless shakes
        // took as many numbers from the stream as the drawn ones, so anything random later in a
        // game goes the same way with or without a screen.
        s.nextRandom = kv::Random::Range(0.0f, 1.0f);
        return s;
    };
    const Seen drawn = play(true), headless = play(false);
    EXPECT_EQ(headless.nextRandom, drawn.nextRandom) << "the same numbers, in the same order";
    EXPECT_EQ(headless.fills[1], drawn.fills[1]);
    EXPECT_EQ(headless.fills[1], 0.5f);
    EXPECT_GT(drawn.fills[0], 0.7f);
    // Sampled before the second hit, which would itself write the point the first fill had
    // reached.
    EXPECT_EQ(headless.fills[0], 1.0f) << "nothing written in between";
    EXPECT_GT(DegreesBetween(drawn.midShake, kv::Quat::Euler(0, 30, 0)), 0.1f);
    EXPECT_EQ(headless.midShake, kv::Quat::Euler(0, 30, 0));
    EXPECT_EQ(headless.atRest, drawn.atRest);
    // The second shake began while the model was tilted. Had it taken that tilt as its rest, the
    // model would stay crooked.
    EXPECT_EQ(drawn.atRest, kv::Quat::Euler(0, 30, 0)) << "the second hit's shake swung about the same rest";
}

// The range is set to 0.8 to 1.2, and the recorder notes the pitch with which each sound really
// started. A pitch drawn after the start would be missing from those notes.
TEST(AudioRandomizer, EachEnableDrawsANewPitchWithinTheRangeBeforeTheSoundPlays) {
    kv::Audio::ResetForTests();
    auto recorder = std::make_shared<kv::AudioRecorder>();
    kv::Audio::SetBackend(recorder);
    kv::Audio::AddClip({"blip", 8000, std::vector<float>(80, 0.5f)});
    kv::test::TestWorld w;
    kv::SceneObject& o = Build(w, "Gun", [&](kv::SceneObject& s) {
        auto& r = s.AddComponent<GameCore::AudioRandomizer>();
        SetField(r, "randomVector", kv::Vec2{0.8f, 1.2f});
        auto& source = s.AddComponent<kv::AudioSource>();
        source.clip = "blip";
        source.playOnEnable = true;
    });
    // One sound from the first enable, then twenty from the loop, makes the 21 expected below.
    w.Step();
    for (int i = 0; i < 20; ++i) {
        o.SetActive(false);
        o.SetActive(true);
        w.Step();
    }
    // No step lies between these three calls and the object ends up off. The sound must therefore
    // wait for the frame to begin instead of starting in the enable call.
    o.SetActive(false);
    o.SetActive(true);
    o.SetActive(false);  // on and off again within a frame, as a pool filling itself does: no sound
    w.Step();
    ASSERT_EQ(recorder->started.size(), 21u);
    // Both start outside the range on the far side, so the first sound replaces them.
    float lo = 9, hi = 0;
    for (const auto& s : recorder->started) {
        EXPECT_EQ(s.clip, "blip");
        lo = std::min(lo, s.pitch);
        hi = std::max(hi, s.pitch);
    }
    EXPECT_GE(lo, 0.8f);
    EXPECT_LE(hi, 1.2f);
    EXPECT_LT(lo, hi) << "a new pitch each time";
    kv::Audio::ResetForTests();
}

// Facing means taking on the camera's own direction, not turning towards its position, so bars
// anywhere on the screen lie parallel to one another.
TEST(Billboard, FacesTheWayTheCameraLooks) {
    kv::test::TestWorld w;
    kv::test::DrawnFrames drawn(w.runtime);
    kv::Camera& cam = feedback_test::TopCamera(w);
    cam.Place().SetRotation(kv::Quat::Euler(55, 20, 0));
    kv::SceneObject& bar = Build(w, "Bar", [](kv::SceneObject& o) { o.AddComponent<GameCore::Billboard>(); });
    w.Step();
    EXPECT_TRUE(bar.Place().Forward() == cam.Place().Forward());
}

TEST(Billboard, FollowsEveryChangeThatTurnsItAndNothingWhileNothingDraws) {
    // A bar over a ship: after each change, the bar faces as a fresh turn would have it, bit for bit.
    struct Case {
        const char* what;
        std::function<void(kv::SceneObject& ship, kv::SceneObject& bar, kv::Camera& cam)> change;
    };
    const Case cases[] = {
        {"nothing changes", [](kv::SceneObject&, kv::SceneObject&, kv::Camera&) {}},
        {"the camera turns", [](kv::SceneObject&, kv::SceneObject&, kv::Camera& cam) {
             cam.Place().SetRotation(kv::Quat::Euler(40, -15, 0));
         }},
        {"the ship turns", [](kv::SceneObject& ship, kv::SceneObject&, kv::Camera&) {
             ship.Place().SetRotation(kv::Quat::Euler(0, 75, 0));
         }},
        {"the ship sails", [](kv::SceneObject& ship, kv::SceneObject&, kv::Camera&) {
             ship.Place().SetPosition({3.3f, 0, -7.1f});
         }},
        {"something else turns the bar", [](kv::SceneObject&, kv::SceneObject& bar, kv::Camera&) {
             bar.Place().SetLocalRotation(kv::Quat::Euler(0, 0, 30));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kv::test::TestWorld w;
        // Held in an optional so that drawing can be stopped and taken up again within one world.
        std::optional<kv::test::DrawnFrames> drawn(std::in_place, w.runtime);
        kv::Camera& cam = feedback_test::TopCamera(w);
        cam.Place().SetRotation(kv::Quat::Euler(55, 20, 0));
        kv::SceneObject& ship = w.Create("Ship");
        kv::SceneObject& bar = Build(w, "Bar", [](kv::SceneObject& o) { o.AddComponent<GameCore::Billboard>(); },
                                     &ship.Place());
        bar.Place().SetLocalPosition({0, 2, 0});
        w.Step();
        c.change(ship, bar, cam);
        w.Step();
        kv::Placement& p = bar.Place();
        // The twin hangs under the same ship at the same local position and is turned afresh, so
        // it passes through the same parent arithmetic. That makes a comparison of the raw bits
        // fair.
        kv::SceneObject& twin = w.Create("Twin", &ship.Place());
        twin.Place().SetLocalPosition(p.LocalPosition());
        twin.Place().LookAt(twin.Place().Position() + cam.Place().Forward(), kv::Vec3::Up());
        const kv::Quat got = p.LocalRotation(), want = twin.Place().LocalRotation();
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got << " " << want;
        drawn.reset();
        const kv::Quat before = p.LocalRotation();
        // The camera turns while nothing draws, which leaves the bar out of date on purpose: the
        // checks want it untouched now and put right in the first frame drawn again.
        cam.Place().SetRotation(kv::Quat::Euler(10, 80, 0));
        w.Step();
        const kv::Quat after = p.LocalRotation();
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "headless: only seen, left alone";
        EXPECT_EQ(w.runtime.GetService<GameCore::SeenOnly>().Sleeping(), 1u) << "out of the late updates";
        drawn.emplace(w.runtime);
        w.Step();
        // The camera has turned since the twin was last aimed, so it needs aiming again before it
        // can serve as the measure.
        twin.Place().LookAt(twin.Place().Position() + cam.Place().Forward(), kv::Vec3::Up());
        const kv::Quat woken = p.LocalRotation(), fresh = twin.Place().LocalRotation();
        EXPECT_EQ(std::memcmp(&woken, &fresh, sizeof woken), 0) << "turned in the first frame drawn again";
        EXPECT_EQ(w.runtime.GetService<GameCore::SeenOnly>().Sleeping(), 0u);
    }
}

}  // namespace

namespace {

// The ball is placed at x = 1 with a distance of 4, and it passes over that place half way and
// ends at 5. The arc thus runs from x = -3, as far before the place as it goes beyond it. The
// height of 6 belongs to the control point, and the curve itself rises to half of that, 3.
TEST(TestArc, FliesItsArcAndStartsOverAfterEachPass) {
    kv::test::TestWorld w(0.1);
    kv::SceneObject& ball = Build(w, "Ball", [](kv::SceneObject& o) {
        o.Place().SetPosition({1, 0, 2});
        auto& arc = o.AddComponent<GameCore::CannonBallTest>();
        SetField(arc, "distance", 4.0f);
        SetField(arc, "height", 6.0f);
        SetField(arc, "duration", 1.0f);
    });
    w.StepSeconds(0.5);
    EXPECT_TRUE(ball.Place().Position() == kv::Vec3(1, 3, 2)) << "half way: over the start, half the control height";
    // A full second has passed, and the ball has to stand at the end for this frame, not have
    // jumped back to the start yet.
    w.StepSeconds(0.5);
    EXPECT_TRUE(ball.Place().Position() == kv::Vec3(5, 0, 2)) << "the end of the arc";
    w.StepSeconds(0.2);
    // A fifth of the next pass puts x well below 0, while a ball that had stopped would still be
    // at 5.
    EXPECT_LT(ball.Place().Position().x, 0) << "back near the start for the next pass";
}

}  // namespace
