// The casual player's hand on views made by hand: it acts a reaction late, its thumb swings past a turn
// and wanders about the heading, and it uses a skill late or forgets it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/autoplay/casual_player.h"
#include "game/skills/missile_behaviour.h"
#include "tests/support/test_world.h"

namespace GameCore::Autoplay {
namespace {

constexpr double kFrame = 1.0 / 60.0;

CasualPlayer::View ViewAt(double t, std::vector<kv::Vec3> enemies) {
    CasualPlayer::View v;
    v.at = t;
    v.ship = true;
    v.forward = kv::Vec3::Forward();
    v.range = 10;
    v.enemies = std::move(enemies);
    return v;
}

// The thumb's heading in degrees: 0 up the screen (world +z), 90 to the right (+x).
float Angle(const CasualPlayer::Thumb& t) { return std::atan2(t.push.x, t.push.y) * 57.29578f; }

// The ship sails where the thumb points, 5 units a second, as on open water.
void Sail(kv::Vec3& ship, const CasualPlayer::Thumb& t) {
    if (t.down) ship = ship + kv::Vec3{t.push.x, 0, t.push.y} * static_cast<float>(5 * kFrame);
}

// One enemy far ahead for a second; then it is gone and one far to the right is seen instead.
std::vector<std::pair<double, CasualPlayer::Thumb>> PlayTurn(uint64_t seed) {
    kv::test::TestWorld world;  // for the obstacle rays, which find nothing here
    CasualPlayer casual;
    casual.Seed(seed);
    casual.BeginLevel();
    std::vector<std::pair<double, CasualPlayer::Thumb>> thumbs;
    kv::Vec3 ship{};
    for (int frame = 0; frame < 60 * 4; ++frame) {
        const double t = frame * kFrame;
        CasualPlayer::View v = ViewAt(t, {t < 1.0 ? kv::Vec3{0, 0, 40} : kv::Vec3{40, 0, 0}});
        v.me = ship;
        casual.Remember(v);
        thumbs.emplace_back(t, casual.Steer(t, kFrame, kv::LayerBits{}));
        Sail(ship, thumbs.back().second);
    }
    return thumbs;
}

TEST(CasualPlayer, TurnsAReactionLateSwingsPastTheTurnAndWandersAboutItsHeading) {
    const auto thumbs = PlayTurn(7);
    float beforeReaction = 0, peak = 0;
    double turnedAt = -1;
    std::vector<float> settled;
    for (const auto& [t, thumb] : thumbs) {
        ASSERT_TRUE(thumb.down) << t;
        EXPECT_LE(std::hypot(thumb.push.x, thumb.push.y), 1.0f + 1e-5f);
        const float a = Angle(thumb);
        if (t < 1.0 + CasualPlayer::kReaction - 1e-6) beforeReaction = std::max(beforeReaction, std::abs(a));
        if (t >= 1.0) peak = std::max(peak, a);
        if (turnedAt < 0 && a > 60) turnedAt = t;
        if (t > 2.5) settled.push_back(a);
    }
    // Up to the reaction it still steers at what it saw before, give or take its wander.
    EXPECT_LT(beforeReaction, 50) << "it turned before it could have seen the new enemy";
    EXPECT_GE(turnedAt, 1.0 + CasualPlayer::kReaction - 1e-6);
    EXPECT_LT(turnedAt, 1.0 + CasualPlayer::kReaction + 0.5) << "it reacts about a reaction late, not seconds";
    EXPECT_GT(peak, 100) << "the thumb swings past a quarter turn";
    // Settled on the new heading, its aim wanders: never steady, never far off.
    double mean = 0, spread = 0;
    for (float a : settled) mean += a;
    mean /= static_cast<double>(settled.size());
    for (float a : settled) spread += (a - mean) * (a - mean);
    spread = std::sqrt(spread / static_cast<double>(settled.size()));
    EXPECT_NEAR(mean, 90, 25);
    EXPECT_GT(spread, 2);
    EXPECT_LT(spread, 30);

    // A seed gives the same hand every time, another seed another.
    const auto again = PlayTurn(7), other = PlayTurn(8);
    bool differs = false;
    for (size_t i = 0; i < thumbs.size(); ++i) {
        EXPECT_EQ(thumbs[i].second.push.x, again[i].second.push.x);
        EXPECT_EQ(thumbs[i].second.push.y, again[i].second.push.y);
        differs = differs || thumbs[i].second.push.x != other[i].second.push.x;
    }
    EXPECT_TRUE(differs);
}

TEST(CasualPlayer, WithNothingOnTheScreenFollowsTheMarkersAndOtherwiseKeepsItsThumb) {
    kv::test::TestWorld world;
    CasualPlayer casual;
    casual.Seed(3);
    casual.BeginLevel();
    CasualPlayer::View v = ViewAt(0, {});
    v.markers = {{-30, 0, 0}};  // an enemy somewhere to the left, off the screen
    std::vector<float> angles;
    auto frame = [&] {
        casual.Remember(v);
        const CasualPlayer::Thumb t = casual.Steer(v.at, kFrame, kv::LayerBits{});
        angles.push_back(Angle(t));
        Sail(v.me, t);
        v.at += kFrame;
    };
    for (int i = 0; i < 60 * 3; ++i) frame();
    EXPECT_NEAR(angles.back(), -90, 35) << "it heads the way the marker points";
    // Then nothing at all: the thumb stays about where it was.
    v.markers.clear();
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_NEAR(angles.back(), -90, 45);
}

TEST(CasualPlayer, WhenTheShipGetsNowhereItSteersOffToOneSide) {
    kv::test::TestWorld world;
    CasualPlayer casual;
    casual.Seed(5);
    casual.BeginLevel();
    // An enemy far ahead, and the ship held where it is, as against a reef it does not see.
    double offAt = -1;
    float off = 0;
    for (int frame = 0; frame < 60 * 5; ++frame) {
        const double t = frame * kFrame;
        casual.Remember(ViewAt(t, {{0, 0, 60}}));
        const float a = std::abs(Angle(casual.Steer(t, kFrame, kv::LayerBits{})));
        if (t < 2.0) {
            EXPECT_LT(a, 50) << t;
        }
        if (a > 75 && offAt < 0) offAt = t;
        off = std::max(off, a);
    }
    EXPECT_GT(offAt, 2.0) << "only once it has got nowhere for a while";
    EXPECT_LT(offAt, 3.5);
    EXPECT_GT(off, 80) << "well to one side";
}

TEST(CasualPlayer, UsesASkillSecondsAfterGettingItOrForgetsIt) {
    kv::test::TestWorld world;
    CasualPlayer casual;
    casual.Seed(11);
    casual.BeginLevel();
    // An enemy well within a missile's reach all the time; a fresh missile every ten seconds.
    int episodes = 0, used = 0;
    double earliest = 1e9;
    double t = 0;
    for (; episodes < 60; ++episodes) {
        auto missile = std::make_unique<MissileBehaviour>();
        const double got = t;
        bool fired = false;
        for (; t < got + 10; t += kFrame) {
            casual.Remember(ViewAt(t, {{0, 0, 20}}));
            if (!fired && casual.WantsSkill(t, missile.get(), kv::LayerBits{})) {
                fired = true;
                earliest = std::min(earliest, t - got);
            }
        }
        used += fired;
        casual.WantsSkill(t, nullptr, kv::LayerBits{});  // the skill runs out
    }
    EXPECT_GE(earliest, 1.5 - 1e-6) << "never at once";
    EXPECT_GT(used, episodes / 2) << "mostly used";
    EXPECT_LT(used, episodes - episodes / 10) << "and now and then forgotten";
}

}  // namespace
}  // namespace GameCore::Autoplay
