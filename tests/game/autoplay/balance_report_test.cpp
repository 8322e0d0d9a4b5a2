// The balance report's arithmetic and its goals, on hand-made runs.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/autoplay/balance_report.h"

namespace GameCore::Autoplay {
namespace {

// Feeds hand-made runs through the whole path of the balance report: runs are summed into one
// summary per level and player, idle runs are added to that summary, and lists of summaries become
// JSON, a line of text, goal checks or an SVG chart. The first test works from single runs with
// figures that can be checked by hand. The goal and chart tests start from summaries built
// directly by helpers, so each level's win count is set outright. No game is run, so a failure
// here points to arithmetic, thresholds or wording.
LevelResult MakeRun(const char* outcome, double seconds, double health, double firing, double seen) {
    LevelResult r;
    r.outcome = outcome;
    r.seconds = seconds;
    r.healthLeft = health;
    r.firingSeconds = firing;
    r.firingOnScreenSeconds = seen;
    return r;
}

TEST(BalanceReport, SumsUpALevelsRunsAndItsIdleRuns) {
    // Seconds average to (60 + 40 + 170) / 3 = 90. The failed run carries 0.2 health on purpose:
    // the expected mean counts it as 0. On-screen firing is pooled, (10 + 24 + 0) / (10 + 30 + 0)
    // = 0.85, so the run that never fired carries no weight.
    std::vector<LevelResult> runs{MakeRun("success", 60, 0.5, 10, 10), MakeRun("fail", 40, 0.2, 30, 24),
                                  MakeRun("timeout", 170, 0.9, 0, 0)};
    for (auto& r : runs) r.profile = BotProfile::Casual;
    LevelSummary s = Summarize("scenes/Level04.scene.json", 4, runs);
    EXPECT_EQ(s.profile, BotProfile::Casual);
    EXPECT_EQ(s.number, 4);
    EXPECT_EQ(s.runs, 3);
    EXPECT_EQ(s.wins, 1);
    EXPECT_DOUBLE_EQ(s.meanGameSeconds, 90);
    EXPECT_DOUBLE_EQ(s.meanHealthLeft, (0.5 + 0 + 0.9) / 3) << "a sunk ship has no health left";
    EXPECT_DOUBLE_EQ(s.onScreenShare, 34.0 / 40.0) << "weighted by firing time, not a mean of shares";
    // Without firing the share would be 0 / 0, so the summary must give 1 instead of NaN.
    EXPECT_DOUBLE_EQ(Summarize("x", 1, {MakeRun("success", 30, 1, 0, 0)}).onScreenShare, 1) << "no firing, nothing off screen";

    // The idle player: hit after 8 s and sunk; hit after 14 s and timed out; never hit in a 180 s run.
    std::vector<LevelResult> idle{MakeRun("fail", 30, 0, 0, 0), MakeRun("timeout", 180, 0.4, 0, 0),
                                  MakeRun("timeout", 180, 1, 0, 0)};
    // The third run keeps its default, which stands for never hit, so its 180 seconds enter the
    // mean instead.
    idle[0].firstHitSeconds = 8;
    idle[1].firstHitSeconds = 14;
    // Idle runs go into their own figures; the JSON below still shows 1 win and a 90-second mean
    // from the casual runs.
    AddIdle(s, idle);
    EXPECT_EQ(s.idleRuns, 3);
    EXPECT_DOUBLE_EQ(s.IdleLossShare(), 1.0 / 3);
    EXPECT_DOUBLE_EQ(s.idleFirstHitSeconds, (8 + 14 + 180) / 3.0) << "a run never hit counts its whole length";

    // The profile is left at its default, which the checks below expect to be the expert. This
    // summary gets no idle runs, so it also covers the report without them.
    const LevelSummary expert = Summarize("scenes/Level04.scene.json", 4, {MakeRun("success", 50, 0.8, 10, 10)});
    const auto json = nlohmann::json::parse(ReportJson({s, expert}, "0123456789abcdef", 3));
    EXPECT_EQ(json["assetsFingerprint"], "0123456789abcdef");
    EXPECT_EQ(json["seeds"], 3);
    // Stops the test before indexing, since reading past the end of a const JSON array is
    // undefined.
    ASSERT_EQ(json["levels"].size(), 2u);
    const auto& level = json["levels"][0];
    EXPECT_EQ(level["profile"], "casual");
    EXPECT_EQ(level["scene"], "scenes/Level04.scene.json");
    EXPECT_EQ(level["number"], 4);
    EXPECT_EQ(level["runs"], 3);
    EXPECT_EQ(level["wins"], 1);
    EXPECT_DOUBLE_EQ(level["meanGameSeconds"].get<double>(), 90);
    EXPECT_DOUBLE_EQ(level["onScreenShare"].get<double>(), 0.85);
    // JSON figures are rounded to three decimals: 1/3 becomes 0.333 and 202/3 becomes 67.333, so
    // an exact comparison works.
    EXPECT_DOUBLE_EQ(level["idleLossShare"].get<double>(), 0.333);
    EXPECT_DOUBLE_EQ(level["idleFirstHitSeconds"].get<double>(), 67.333);
    EXPECT_EQ(json["levels"][1]["profile"], "expert");
    EXPECT_FALSE(json["levels"][1].contains("idleLossShare")) << "no idle runs, no idle figures";
    // The whole line is compared, column padding included. Health is 1.4 / 3, shown as 47%.
    EXPECT_EQ(SummaryLine(s), "casual  Level04    wins  1/3     90.0 s  health  47%  on screen  85%  idle lost 1/3, first hit 67.3 s");
    EXPECT_EQ(SummaryLine(expert), "expert  Level04    wins  1/1     50.0 s  health  80%  on screen 100%");
}

// Ten runs a level; `wins` per level in order, numbered from 1.
std::vector<LevelSummary> Levels(BotProfile profile, std::vector<int> wins, double seconds = 60, double onScreen = 1) {
    std::vector<LevelSummary> out;
    for (size_t i = 0; i < wins.size(); ++i) {
        LevelSummary l;
        l.profile = profile;
        // Pads to two digits: index 8 gives Level09, index 9 gives Level10.
        l.scene = "scenes/Level" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + ".scene.json";
        l.number = static_cast<int>(i) + 1;
        l.runs = 10;
        l.wins = wins[i];
        l.meanGameSeconds = seconds;
        l.onScreenShare = onScreen;
        out.push_back(l);
    }
    return out;
}

// Losses are out of ten, so 6 means 60%. Levels before each threshold get figures that would fail
// the goal, no losses or a first hit at 60 s, so a case is met only if the check skips them.
std::vector<LevelSummary> WithIdle(std::vector<LevelSummary> levels, double firstHit, int losses) {
    for (auto& l : levels) {
        l.idleRuns = 10;
        l.idleLosses = l.number >= kIdleLosesFrom ? losses : 0;
        l.idleFirstHitSeconds = l.number >= kIdleHitFrom ? firstHit : 60;
    }
    return levels;
}

// Matches the start of the goal's text and returns the first hit. The pointer refers into the
// vector passed in, so it must not outlive that vector; a temporary lasts only to the end of its
// full expression.
const GoalCheck* Find(const std::vector<GoalCheck>& goals, const std::string& start) {
    for (const auto& g : goals) {
        if (g.goal.rfind(start, 0) == 0) return &g;
    }
    return nullptr;
}

TEST(BalanceReport, ChecksEachPlayersGoals) {
    // Twelve levels: the last block is 11-12.
    const std::vector<int> smooth{10, 10, 9, 9, 8, 8, 7, 7, 6, 6, 5, 5};
    // Each row judges a single goal; the same levels may well miss others, and that does not fail
    // the row.
    struct Case {
        const char* what;
        std::vector<LevelSummary> levels;
        const char* goal;  // the start of the goal's text
        bool met;
        const char* detail;  // a part of its detail, or empty
    };
    // Takes the first list by value, so the caller's list is not changed by the append.
    auto both = [](std::vector<LevelSummary> a, const std::vector<LevelSummary>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const auto expertAll = Levels(BotProfile::Expert, std::vector<int>(12, 10));
    // Wins are out of ten, so one win is 10 points. The rows sit close to the limits: a step from
    // 10 to 8 wins (-20) passes while 10 to 7 (-30) fails, yet a rise from 8 to 10 (+20) fails, so
    // the step limits are not symmetrical. For idle losses 6 of 10 is enough but 5 of 10 is not,
    // since half is not most. Changing a threshold in the report means revisiting these numbers.
    const Case cases[] = {
        {"a smooth fall", Levels(BotProfile::Casual, smooth), "casual: the win rate falls", true, "Level01 100%, last block 50%"},
        {"starts too low", Levels(BotProfile::Casual, {8, 8, 7, 7, 6, 6, 6, 5, 5, 5, 5, 5}), "casual: the win rate falls", false, "Level01 80%"},
        {"ends too easy", Levels(BotProfile::Casual, {10, 10, 10, 9, 9, 9, 8, 8, 8, 7, 7, 7}), "casual: the win rate falls", false, "last block 70%"},
        {"ends too hard", Levels(BotProfile::Casual, {10, 9, 8, 7, 6, 5, 5, 4, 4, 3, 3, 3}), "casual: the win rate falls", false, "last block 30%"},
        {"a smooth fall's steps", Levels(BotProfile::Casual, smooth), "casual: no step", true, ""},
        {"a fall of 30 points", Levels(BotProfile::Casual, {10, 10, 7, 7, 7, 6, 6, 6, 6, 5, 5, 5}), "casual: no step", false, "Level03 -30"},
        {"a fall of exactly 20", Levels(BotProfile::Casual, {10, 10, 8, 8, 8, 7, 7, 6, 6, 5, 5, 5}), "casual: no step", true, ""},
        {"a rise of 20", Levels(BotProfile::Casual, {10, 8, 10, 8, 7, 7, 6, 6, 6, 5, 5, 5}), "casual: no step", false, "Level03 +20"},
        {"a level never won", Levels(BotProfile::Casual, {10, 10, 9, 9, 8, 8, 7, 7, 6, 6, 5, 0}), "casual: every level won", false, "Level12"},
        {"too short", Levels(BotProfile::Casual, smooth, 20), "casual: every level takes", false, "Level01 20 s"},
        {"too long", Levels(BotProfile::Casual, smooth, 190), "casual: every level takes", false, "190 s"},
        {"the expert wins everywhere", both(Levels(BotProfile::Casual, smooth), expertAll), "expert: at least 90%", true, ""},
        {"the expert loses a level", Levels(BotProfile::Expert, {10, 10, 9, 8}), "expert: at least 90%", false, "Level04 80%"},
        {"fights off screen", both(Levels(BotProfile::Casual, smooth, 60, 0.85), expertAll), "the target is on screen", false, "casual Level01 85%"},
        {"found in time, and sunk", WithIdle(Levels(BotProfile::Casual, smooth), 15, 6), "idle: first hit", true, ""},
        {"found too late", WithIdle(Levels(BotProfile::Casual, smooth), 25, 6), "idle: first hit", false, "Level03 25.0 s"},
        {"sunk on most late levels", WithIdle(Levels(BotProfile::Casual, smooth), 15, 6), "idle: loses most", true, "lost 60%"},
        {"spared late", WithIdle(Levels(BotProfile::Casual, smooth), 15, 5), "idle: loses most", false, "Level10 50%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto goals = CheckGoals(c.levels);
        const GoalCheck* g = Find(goals, c.goal);
        // Guards the dereferences below. A missing goal ends the whole test, so later rows are not
        // run.
        ASSERT_NE(g, nullptr) << c.goal;
        EXPECT_EQ(g->met, c.met) << g->goal << ": " << g->detail;
        EXPECT_NE(g->detail.find(c.detail), std::string::npos) << g->detail;
    }
    // Only the players present have goals: no expert goal without expert runs, no idle goal without idle runs.
    const auto casualOnly = CheckGoals(Levels(BotProfile::Casual, smooth));
    EXPECT_EQ(Find(casualOnly, "expert:"), nullptr);
    EXPECT_EQ(Find(casualOnly, "idle:"), nullptr);
    EXPECT_EQ(Find(CheckGoals(expertAll), "casual:"), nullptr);
    // Thirty levels: the last block is 21-30.
    std::vector<int> thirty;
    // Integer division drops one win every six levels, from 10 down to 6. Only the block named in
    // the goal's text is checked, not whether the goal is met.
    for (int i = 0; i < 30; ++i) thirty.push_back(10 - i / 6);
    EXPECT_NE(Find(CheckGoals(Levels(BotProfile::Casual, thirty)), "casual: the win rate falls")->goal.find("levels 21-30"),
              std::string::npos);
    // A report of some levels only (--first-level 25): the last block is judged on those of it there are.
    auto late = Levels(BotProfile::Casual, {6, 5, 5, 4, 5, 5});
    // Shifts the numbers to 25-30 but leaves the scene names at Level01 to Level06, so the block
    // must be worked out from the number.
    for (auto& l : late) l.number += 24;
    const auto lateGoals = CheckGoals(late);
    EXPECT_EQ(Find(lateGoals, "casual: the win rate falls"), nullptr) << "the first level is not in it";
    ASSERT_NE(Find(lateGoals, "casual: the win rate is 40-60% on the last block (levels 25-30)"), nullptr);
    // 30 wins in 60 runs is 50%, inside the range.
    EXPECT_TRUE(Find(lateGoals, "casual: the win rate is 40-60%")->met);
}

TEST(BalanceReport, DrawsAWinRateCurvePerPlayerAndTheirBarsSideBySide) {
    // Only the casual summaries carry idle figures, which is why the idle panels have one bar a
    // level.
    auto levels = WithIdle(Levels(BotProfile::Casual, {10, 7, 3}), 12, 4);
    const auto expert = Levels(BotProfile::Expert, {10, 10, 9});
    levels.insert(levels.end(), expert.begin(), expert.end());
    const std::string svg = ReportSvg(levels);
    // Resumes one character after each match, so repeats are counted wherever they stand in the
    // text.
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_EQ(count("class=\"curve\""), 2u) << "one win-rate curve per player";
    // Three levels: health, seconds and on-screen bars for both players, and two idle panels of one bar each.
    EXPECT_EQ(count("class=\"bar\""), 3u * 2 * 3 + 3 * 2);
    EXPECT_EQ(count("class=\"legend\""), 3u);
    EXPECT_NE(svg.find("casual Level02 70%"), std::string::npos) << "the curve's points carry their values";
    EXPECT_NE(svg.find(">Level03<"), std::string::npos) << "a short axis names the levels in full";
    // Thirty levels: the axis shows their numbers.
    const std::string wide = ReportSvg(Levels(BotProfile::Casual, std::vector<int>(30, 5)));
    // The angle brackets tie the match to a complete text label, so a 30 inside an attribute or a
    // longer label does not count.
    EXPECT_NE(wide.find(">30<"), std::string::npos);
    EXPECT_EQ(wide.find(">Level30<"), std::string::npos);
}

}  // namespace
}  // namespace GameCore::Autoplay
