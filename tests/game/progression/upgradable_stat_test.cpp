// The stat classes: a plain stat is its base value; an upgradable one climbs along its curve and stays
// within [baseValue, maxValue].

#include "game/progression/upgradable_stat.h"

#include <gtest/gtest.h>

#include "engine/math/curve.h"
#include "tests/game/progression/progression_test_support.h"

namespace GameCore::LevelSystem::test {
namespace {

// Checks that a stat's value climbs from baseValue towards maxValue by the height of the curve at
// amount / maxLevel. MakeStat fills the authored fields; the table test then sets the upgrade
// amount and reads the value. With bounds 10 and 20, two of five upgrades read the linear curve at
// 0.4 and give 10 + 0.4 * 10 = 14.
UpgradableStat MakeStat(float base, float max, int maxLevel, kv::Curve curve) {
    UpgradableStat s;
    Author(s, "baseValue", base);
    Author(s, "maxValue", max);
    Author(s, "maxLevel", maxLevel);
    Author(s, "upgradeCurve", std::move(curve));
    return s;
}

TEST(StatValue, PlainStatGivesItsBaseValue) {
    Stat s;
    Author(s, "baseValue", 7.5f);
    EXPECT_EQ(s.GetValue(), 7.5f);
}

TEST(StatValue, UpgradableStatFollowsItsCurveWithinItsBounds) {
    struct Case {
        const char* what;
        kv::Curve curve;
        int maxLevel, amount;
        float want;
    };
    const kv::Curve linear = kv::Curve::Linear(0, 0, 1, 1);
    // In the case past maxLevel the curve runs on to 2, so the end of the curve cannot be what
    // holds the value at 20. With maxLevel 0 a curve of 0.5 would give 15 if it were read; 10 is
    // wanted.
    const Case cases[] = {
        {"no upgrade on a curve from 0", linear, 5, 0, 10},
        {"no upgrade still reads the curve at 0", kv::Curve::Constant(0.5f), 5, 0, 15},
        {"two of five upgrades", linear, 5, 2, 14},
        {"all upgrades", linear, 5, 5, 20},
        {"more upgrades than maxLevel", kv::Curve::Linear(0, 0, 2, 2), 5, 10, 20},
        {"a curve above 1 stops at maxValue", kv::Curve::Constant(1.5f), 5, 1, 20},
        {"a curve below 0 stops at baseValue", kv::Curve::Constant(-0.5f), 5, 3, 10},
        {"maxLevel 0 gives baseValue", kv::Curve::Constant(0.5f), 0, 3, 10},
        {"maxLevel 0 without upgrades too", kv::Curve::Constant(0.5f), 0, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpgradableStat s = MakeStat(10, 20, c.maxLevel, c.curve);
        s.SetCurrentUpgradeAmount(c.amount);
        // Read through the base class: a call bound to Stat's own version would give 10, and the
        // cases wanting 14, 15 or 20 would fail.
        const Stat& asStat = s;
        EXPECT_FLOAT_EQ(asStat.GetValue(), c.want);
    }
}

}  // namespace
}  // namespace GameCore::LevelSystem::test
