#pragma once
// The autoplay's JSON lines, one per finished level and one summary, printed by korvessa-autoplay and by
// the game itself when a bot plays it (korvessa --autoplay, in a window or a browser page).

#include <string>

#include "game/autoplay/bot.h"

namespace GameCore::Autoplay {

struct RunSummary {
    int levels = 0, successes = 0, fails = 0, timeouts = 0, errors = 0;
    long long frames = 0;
    double wallSeconds = 0;
    double simulatedSeconds = 0;  // the frames' lengths added up: how much play the run covered

    void Count(const LevelResult& r) {
        ++levels;
        successes += r.outcome == "success";
        fails += r.outcome == "fail";
        timeouts += r.outcome == "timeout";
        errors += r.outcome == "error";
    }
};

/// `s` as the inside of a JSON string (quotes, backslashes and control characters escaped).
std::string JsonEscape(const std::string& s);
/// {"event":"level_end",...}, without a line end.
std::string LevelEndLine(const LevelResult& r);
/// {"event":"summary",...}, without a line end.
std::string SummaryLine(const RunSummary& s);

}  // namespace GameCore::Autoplay
