// The balance report's arithmetic and its goals, on hand-made runs.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/autoplay/balance_report.h"

namespace GameCore::Autoplay {
namespace {

// Fills in just the fields that the tests below vary; the rest keep LevelResult's defaults, and
// the scene reaches Summarize as its own argument.
LevelResult MakeRun(const char* outcome, double seconds, double health, double firing, double seen) {
    LevelResult r;
    r.outcome = outcome;
    r.seconds = seconds;
    r.healthLeft = health;
    r.firingSeconds = firing;
    r.firingOnScreenSeconds = seen;
    return r;
}

TEST(BalanceReport, SumsUpALevelsRuns) {
    // One run per outcome. The times average (60 + 40 + 170) / 3 = 90, and the timeout counts as a
    // run but not as a win. The failed run carries 0.2 health on purpose, so that the mean shows
    // it being taken as zero.
    const LevelSummary s = Summarize("scenes/Level04.scene.json",
                                     {MakeRun("success", 60, 0.5, 10, 10), MakeRun("fail", 40, 0.2, 30, 24),
                                      MakeRun("timeout", 170, 0.9, 0, 0)});
    EXPECT_EQ(s.runs, 3);
    EXPECT_EQ(s.wins, 1);
    EXPECT_DOUBLE_EQ(s.meanGameSeconds, 90);
    EXPECT_DOUBLE_EQ(s.meanHealthLeft, (0.5 + 0 + 0.9) / 3) << "a sunk ship has no health left";
    EXPECT_DOUBLE_EQ(s.onScreenShare, 34.0 / 40.0) << "weighted by firing time, not a mean of shares";
    // With no firing at all the share would be 0 / 0, so this pins the value for that case.
    EXPECT_DOUBLE_EQ(Summarize("x", {MakeRun("success", 30, 1, 0, 0)}).onScreenShare, 1) << "no firing, nothing off screen";

    const auto json = nlohmann::json::parse(ReportJson({s}));
    ASSERT_EQ(json["levels"].size(), 1u);
    const auto& level = json["levels"][0];
    EXPECT_EQ(level["scene"], "scenes/Level04.scene.json");
    EXPECT_EQ(level["runs"], 3);
    EXPECT_EQ(level["wins"], 1);
    EXPECT_DOUBLE_EQ(level["meanGameSeconds"].get<double>(), 90);
    EXPECT_DOUBLE_EQ(level["onScreenShare"].get<double>(), 0.85);
    // The exact text matters, column spacing included: the scene path is cut down to Level04, and
    // the mean health of 1.4 / 3 = 0.467 is rounded to 47%.
    EXPECT_EQ(SummaryLine(s), "Level04    wins  1/3     90.0 s  health  47%  on screen  85%");
}

// Ten runs a level, so each win is worth ten percentage points and the tables below read as win
// rates.
LevelSummary Level(int wins, double seconds, double onScreen = 1) {
    LevelSummary l;
    l.scene = "scenes/L.scene.json";
    l.runs = 10;
    l.wins = wins;
    l.meanGameSeconds = seconds;
    l.onScreenShare = onScreen;
    return l;
}

TEST(BalanceReport, ChecksTheGoals) {
    struct Case {
        const char* what;
        std::vector<LevelSummary> levels;
        bool wonOnce, falls, noCliff, inTime, onScreen;
    };
    // Each row isolates a goal where it can. A level never won also trips the cliff goal, as 8
    // wins drop to 0. Losing 3 wins in ten between neighbours passes, losing 4 does not. The rise
    // fails although its last level is won less often than its first, so every step counts, not
    // just the ends.
    const Case cases[] = {
        {"a smooth fall", {Level(10, 40), Level(8, 60), Level(6, 90), Level(4, 120)}, true, true, true, true, true},
        {"a level never won", {Level(10, 40), Level(8, 60), Level(0, 90)}, false, true, false, true, true},
        {"a cliff", {Level(10, 40), Level(9, 60), Level(5, 90)}, true, true, false, true, true},
        {"a rise along the way", {Level(9, 40), Level(6, 60), Level(9, 90), Level(7, 90)}, true, false, true, true, true},
        {"flat: not falling", {Level(10, 40), Level(10, 60)}, true, false, true, true, true},
        {"too short and too long", {Level(10, 20), Level(8, 160)}, true, true, true, false, true},
        {"fights off screen", {Level(10, 40, 0.95), Level(8, 60, 0.85)}, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        const auto goals = CheckGoals(c.levels);
        // The goals are told apart by position alone, so their number is asserted before indexing.
        ASSERT_EQ(goals.size(), 5u);
        EXPECT_EQ(goals[0].met, c.wonOnce) << c.what;
        EXPECT_EQ(goals[1].met, c.falls) << c.what << ": " << goals[1].detail;
        EXPECT_EQ(goals[2].met, c.noCliff) << c.what << ": " << goals[2].detail;
        EXPECT_EQ(goals[3].met, c.inTime) << c.what << ": " << goals[3].detail;
        EXPECT_EQ(goals[4].met, c.onScreen) << c.what;
    }
}

TEST(BalanceReport, DrawsOneBarPerLevelInEachOfFourCharts) {
    const std::string svg = ReportSvg({Level(10, 40), Level(7, 70), Level(3, 110)});
    size_t bars = 0;
    // Bars are recognised by their fill colour, so nothing else in the drawing may use it: 3
    // levels in 4 charts make 12.
    for (size_t at = svg.find("fill=\"#2F6F8F\""); at != std::string::npos; at = svg.find("fill=\"#2F6F8F\"", at + 1)) ++bars;
    EXPECT_EQ(bars, 12u);
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    // For the second level, 7 wins in 10 as a percentage and 70 mean seconds both read as 70; the
    // brackets require it to be an element's whole text.
    EXPECT_NE(svg.find(">70<"), std::string::npos) << "the bars carry their values";
}

}  // namespace
}  // namespace GameCore::Autoplay
