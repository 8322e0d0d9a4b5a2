/*
 * Turns one level's result or a whole run's totals into a single JSON object, built by hand with
 * printf formats. LevelEndLine puts its object together from a fixed part, a part that depends on
 * the first hit, and an optional error; SummaryLine fills one format and derives two rates. The
 * functions share no state, and the caller adds the line end.
 */
#include "game/autoplay/report_lines.h"

#include <cstdio>

namespace GameCore::Autoplay {
std::string JsonEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

std::string LevelEndLine(const LevelResult& r) {
    // Stays empty without an error, so the key is left out altogether. It starts with a comma
    // because it follows other fields.
    const std::string error = r.error.empty() ? "" : ",\"error\":\"" + JsonEscape(r.error) + "\"";
    // This part leaves the object open; the return below adds the closing brace.
    char line[512];
    std::snprintf(line, sizeof line,
                  "{\"event\":\"level_end\",\"scene\":\"assets/%s\",\"buildIndex\":%d,\"level\":%d,"
                  "\"outcome\":\"%s\",\"gameSeconds\":%.1f,\"enemiesSunk\":%d,\"playerLevel\":%d,"
                  "\"healthLeft\":%.3f,\"firingSeconds\":%.2f,\"onScreenShare\":%.3f,\"coins\":%d,\"purchases\":%d,"
                  "\"cards\":%d,\"skillsUsed\":%d",
                  JsonEscape(r.scene).c_str(), r.buildIndex, r.level, r.outcome.c_str(), r.seconds, r.enemiesSunk,
                  r.playerLevel, r.healthLeft, r.firingSeconds,
                  r.firingSeconds > 0 ? r.firingOnScreenSeconds / r.firingSeconds : 1.0, r.coins, r.purchases, r.cards,
                  r.skillsUsed);
    char more[96];
    // A negative time means no hit, written as null so that a reader can't take it for a second of
    // play.
    if (r.firstHitSeconds >= 0) {
        std::snprintf(more, sizeof more, ",\"profile\":\"%s\",\"firstHitSeconds\":%.1f", ProfileName(r.profile), r.firstHitSeconds);
    } else {
        std::snprintf(more, sizeof more, ",\"profile\":\"%s\",\"firstHitSeconds\":null", ProfileName(r.profile));
    }
    // The error names a file and a field, so it may be long: never cut.
    return line + std::string(more) + error + "}";
}

std::string SummaryLine(const RunSummary& s) {
    char line[256];
    // 2 wall seconds over 1000 frames give 2.0000 ms; a run without frames gives 0 instead of
    // dividing by zero.
    const double msPerFrame = s.frames > 0 ? s.wallSeconds * 1000.0 / static_cast<double>(s.frames) : 0.0;
    std::snprintf(line, sizeof line,
                  "{\"event\":\"summary\",\"levels\":%d,\"successes\":%d,\"fails\":%d,\"timeouts\":%d,"
                  "\"errors\":%d,\"frames\":%lld,\"wallSeconds\":%.3f,\"msPerFrame\":%.4f,"
                  "\"simulatedSeconds\":%.1f,\"timesRealTime\":%.0f}",
                  s.levels, s.successes, s.fails, s.timeouts, s.errors, s.frames, s.wallSeconds, msPerFrame,
                  s.simulatedSeconds, s.wallSeconds > 0 ? s.simulatedSeconds / s.wallSeconds : 0.0);
    return line;
}

}  // namespace GameCore::Autoplay
