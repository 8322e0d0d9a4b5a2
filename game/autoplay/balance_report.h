#pragma once
// The balance report of korvessa-autoplay --report: the bot's runs of each level summed up per level,
// written as report.json and drawn as report.svg (win rate, mean game time, health left and the share of
// firing time with the target on screen, one bar per level), with the goals checked on it.

#include <string>
#include <vector>

#include "game/autoplay/bot.h"

namespace GameCore::Autoplay {

struct LevelSummary {
    std::string scene;
    int runs = 0;
    int wins = 0;
    double meanGameSeconds = 0;  // over every run, lost and timed-out ones included
    double meanHealthLeft = 0;   // share of the maximum at the end; a sunk ship counts 0
    double onScreenShare = 0;    // on-screen firing seconds over all firing seconds; 1 without firing
    double WinRate() const { return runs > 0 ? static_cast<double>(wins) / runs : 0; }
};

struct GoalCheck {
    std::string goal;
    bool met = false;
    std::string detail;  // which levels miss it, or empty
};

/// The game time a level should take the bot, in game seconds.
inline constexpr double kShortestLevel = 30, kLongestLevel = 150;
/// The largest fall of the win rate from one level to the next that is not a cliff, and the largest rise
/// that still counts as falling through the game.
inline constexpr double kCliff = 0.3, kRise = 0.2;

LevelSummary Summarize(const std::string& scene, const std::vector<LevelResult>& runs);
/// {"levels": [{"scene", "runs", "wins", "meanGameSeconds", "meanHealthLeft", "onScreenShare"}, ...]}
std::string ReportJson(const std::vector<LevelSummary>& levels);
/// A picture of four bar charts over the levels, as an SVG document.
std::string ReportSvg(const std::vector<LevelSummary>& levels);
/// One line per level: "Level03  wins 9/10  62.4 s  health 41%  on screen 98%".
std::string SummaryLine(const LevelSummary& level);
/// The goals: every level won at least once; the win rate falls from the first level to the last without
/// cliffs; every level takes 30-150 game seconds on average; fights on screen at least 90% of the time.
std::vector<GoalCheck> CheckGoals(const std::vector<LevelSummary>& levels);

}  // namespace GameCore::Autoplay
