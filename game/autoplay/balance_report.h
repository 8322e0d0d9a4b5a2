#pragma once
// The balance report of korvessa-autoplay --report: each player's runs of each level summed up per level
// (the casual and the expert player, and beside them the idle player from the same starting record),
// written as report.json with the fingerprint of the assets it was made from, drawn as report.svg (the
// win rate of each player as a curve, the other figures as bars), with the goals checked on it.

#include <string>
#include <vector>

#include "game/autoplay/bot.h"

namespace GameCore::Autoplay {

struct LevelSummary {
    BotProfile profile = BotProfile::Expert;
    std::string scene;
    /// The level's place after the tutorials, from 1.
    int number = 0;
    int runs = 0;
    int wins = 0;
    double meanGameSeconds = 0;  // over every run, lost and timed-out ones included
    double meanHealthLeft = 0;   // share of the maximum at the end; a sunk ship counts 0
    double onScreenShare = 0;    // on-screen firing seconds over all firing seconds; 1 without firing
    /// The idle player from the same record; no runs when it was not measured.
    int idleRuns = 0;
    int idleLosses = 0;
    /// Mean game seconds from the first tap to the first hit; a run never hit counts its whole length.
    double idleFirstHitSeconds = 0;
    double WinRate() const { return runs > 0 ? static_cast<double>(wins) / runs : 0; }
    double IdleLossShare() const { return idleRuns > 0 ? static_cast<double>(idleLosses) / idleRuns : 0; }
};

struct GoalCheck {
    std::string goal;
    bool met = false;
    std::string detail;  // the figures behind it, or which levels miss it
};

/// The game time a level should take the casual player, in game seconds.
inline constexpr double kShortestLevel = 30, kLongestLevel = 180;
/// The casual player's win rate: at least kFirstLevelWins on the first level, within kLastBlockWins over
/// the last block of kBlock levels, and no step to the next level up by more than kRise or down by more
/// than kFall.
inline constexpr double kFirstLevelWins = 0.9, kLastBlockLow = 0.4, kLastBlockHigh = 0.6, kRise = 0.15, kFall = 0.2;
inline constexpr int kBlock = 10;
/// The expert wins at least this share of every level.
inline constexpr double kExpertWins = 0.9;
/// Firing time with the target on the screen, at least.
inline constexpr double kOnScreen = 0.9;
/// The idle player is hit within kIdleFirstHit game seconds from level kIdleHitFrom on, and loses most of
/// its runs from level kIdleLosesFrom on.
inline constexpr double kIdleFirstHit = 20;
inline constexpr int kIdleHitFrom = 3, kIdleLosesFrom = 10;

/// The runs of one level by one player (their profile is the first run's).
LevelSummary Summarize(const std::string& scene, int number, const std::vector<LevelResult>& runs);
/// Adds the idle player's runs of the same level to its summary.
void AddIdle(LevelSummary& summary, const std::vector<LevelResult>& idleRuns);
/// {"assetsFingerprint", "seeds", "levels": [{"profile", "scene", "number", "runs", "wins", "meanGameSeconds",
/// "meanHealthLeft", "onScreenShare"[, "idleRuns", "idleLossShare", "idleFirstHitSeconds"]}, ...]}
std::string ReportJson(const std::vector<LevelSummary>& levels, const std::string& assetsFingerprint, int seeds);
/// The picture, as an SVG document: the win rate of each player as a curve, the other figures as bars.
std::string ReportSvg(const std::vector<LevelSummary>& levels);
/// One line per level and player: "casual  Level03    wins  9/10    62.4 s  health  41%  on screen  98%",
/// with "  idle lost 7/10, first hit 12.3 s" when the idle player was measured.
std::string SummaryLine(const LevelSummary& level);
/// The goals of each player present, in play order of the levels.
std::vector<GoalCheck> CheckGoals(const std::vector<LevelSummary>& levels);

}  // namespace GameCore::Autoplay
