#pragma once
// korvessa-autoplay --report: plays every level after the tutorials with each player, by running the
// program itself once per play-through and once per run, many runs at a time, and writes the balance
// report (balance_report.h) into a folder.

#include <filesystem>
#include <string>
#include <vector>

#include "game/autoplay/bot.h"

namespace GameCore::Autoplay {

struct ReportOptions {
    std::filesystem::path folder;  // receives report.json and report.svg
    std::filesystem::path assets;  // empty: the project's own
    std::string buildList = "build_list.json";
    double maxSeconds = 180;
    int seeds = 10;
    /// The casual and the expert player, or one of them. The idle player is measured beside the first.
    std::vector<BotProfile> players{BotProfile::Casual, BotProfile::Expert};
    /// Runs at a time; 0: one per core this process may use.
    int jobs = 0;
    /// Only the levels from `firstLevel` to `lastLevel` (counted after the tutorials, from 1; 0: to the last)
    /// are run; the play-throughs still go through the levels before them, which give them their records.
    int firstLevel = 1, lastLevel = 0;
};

/// Each player's play-through from a fresh save (seed 0) gives each level its starting record; then each
/// level is played `seeds` times from it by that player (seeds 1..N), and by the idle player from the first
/// player's record. Prints one line per level and player and the goals as met or not; returns the exit
/// status (0 when the files were written). `self` is this program's path.
int RunReport(const ReportOptions& options, const std::string& self);

/// What is wrong with a written report.json against the assets of today: unreadable, made from other
/// assets (its fingerprint), or without an entry of each player for each level of the build list after the
/// tutorials. Empty when it is up to date.
std::vector<std::string> ReportProblems(const std::filesystem::path& reportJson, const std::filesystem::path& assets,
                                        const std::string& buildList = "build_list.json");

/// The cores this process may run on (its affinity, as taskset sets it).
int UsableCores();

}  // namespace GameCore::Autoplay
