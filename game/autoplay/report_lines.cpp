#include "game/autoplay/report_lines.h"

#include <cstdio>

namespace GameCore::Autoplay {
namespace {
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}
}  // namespace

std::string LevelEndLine(const LevelResult& r) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "{\"event\":\"level_end\",\"scene\":\"assets/%s\",\"buildIndex\":%d,\"level\":%d,"
                  "\"outcome\":\"%s\",\"gameSeconds\":%.1f,\"enemiesSunk\":%d,\"playerLevel\":%d,"
                  "\"healthLeft\":%.3f,\"firingSeconds\":%.2f,\"onScreenShare\":%.3f}",
                  Escape(r.scene).c_str(), r.buildIndex, r.level, r.outcome.c_str(), r.seconds, r.enemiesSunk,
                  r.playerLevel, r.healthLeft, r.firingSeconds,
                  r.firingSeconds > 0 ? r.firingOnScreenSeconds / r.firingSeconds : 1.0);
    return line;
}

std::string SummaryLine(const RunSummary& s) {
    char line[256];
    const double msPerFrame = s.frames > 0 ? s.wallSeconds * 1000.0 / static_cast<double>(s.frames) : 0.0;
    std::snprintf(line, sizeof line,
                  "{\"event\":\"summary\",\"levels\":%d,\"successes\":%d,\"fails\":%d,\"timeouts\":%d,"
                  "\"frames\":%lld,\"wallSeconds\":%.3f,\"msPerFrame\":%.4f}",
                  s.levels, s.successes, s.fails, s.timeouts, s.frames, s.wallSeconds, msPerFrame);
    return line;
}

}  // namespace GameCore::Autoplay
