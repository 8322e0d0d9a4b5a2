/*
 * Turns the bot's runs into per-level figures and presents them as JSON, a text line, a list of
 * goals and an SVG chart. Summarize comes first; the other public functions read its summaries and
 * share no state. The order of the summaries matters, because CheckGoals compares each level with
 * the one before it and the chart draws them from left to right.
 */
#include "game/autoplay/balance_report.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>

namespace GameCore::Autoplay {
namespace {

// "scenes/Level03.scene.json" -> "Level03": short enough for a chart's axis.
std::string ShortName(const std::string& scene) {
    std::string n = scene;
    if (auto slash = n.find_last_of('/'); slash != std::string::npos) n = n.substr(slash + 1);
    // Cuts at the first dot, which drops both extensions; the folder is already gone, so a dot in
    // its name does no harm.
    if (auto dot = n.find('.'); dot != std::string::npos) n = n.substr(0, dot);
    return n;
}

// The format must take exactly one double. Results longer than 63 characters are cut off.
std::string Format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// Works in a single pass over the input, so the ampersand of an entity it has just written is not
// escaped again.
std::string EscapeXml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

LevelSummary Summarize(const std::string& scene, const std::vector<LevelResult>& runs) {
    LevelSummary s;
    s.scene = scene;
    s.runs = static_cast<int>(runs.size());
    double seconds = 0, health = 0, firing = 0, seen = 0;
    for (const LevelResult& r : runs) {
        s.wins += r.outcome == "success";
        seconds += r.seconds;
        // A lost run counts as zero whatever health it reports; a run with any other outcome keeps
        // its own figure.
        health += r.outcome == "fail" ? 0.0 : r.healthLeft;
        firing += r.firingSeconds;
        seen += r.firingOnScreenSeconds;
    }
    if (s.runs > 0) {
        s.meanGameSeconds = seconds / s.runs;
        s.meanHealthLeft = health / s.runs;
    }
    // Weighted by firing time, not averaged over runs: 10 of 10 seconds on screen in one run and
    // 15 of 30 in another give 25 / 40 = 0.625, where the mean of the two shares would be 0.75.
    s.onScreenShare = firing > 0 ? seen / firing : 1.0;
    return s;
}

std::string ReportJson(const std::vector<LevelSummary>& levels) {
    nlohmann::json list = nlohmann::json::array();
    // Rounds halves away from zero. The cast drops the fraction, so the half takes the sign of the
    // value: 62.4567 becomes 62456.7, then 62457.2, then 62457, and ends as 62.457.
    auto round3 = [](double v) { return static_cast<double>(static_cast<long long>(v * 1000 + (v >= 0 ? 0.5 : -0.5))) / 1000; };
    for (const LevelSummary& l : levels) {
        // The library's default object sorts its keys, so the file lists them alphabetically and
        // not in this order.
        list.push_back({{"scene", l.scene},
                        {"runs", l.runs},
                        {"wins", l.wins},
                        {"meanGameSeconds", round3(l.meanGameSeconds)},
                        {"meanHealthLeft", round3(l.meanHealthLeft)},
                        {"onScreenShare", round3(l.onScreenShare)}});
    }
    return nlohmann::json{{"levels", list}}.dump(2) + "\n";
}

std::string SummaryLine(const LevelSummary& l) {
    char buf[200];
    // Shares are scaled to percentages here. Short names are padded to ten characters so that the
    // columns line up, and a line too long for the buffer is cut.
    std::snprintf(buf, sizeof buf, "%-10s wins %2d/%-2d  %6.1f s  health %3.0f%%  on screen %3.0f%%",
                  ShortName(l.scene).c_str(), l.wins, l.runs, l.meanGameSeconds, l.meanHealthLeft * 100,
                  l.onScreenShare * 100);
    return buf;
}

// Gathers the offending levels for each goal in one pass, then builds the goals from those lists.
// With no levels at all, the goals on wins, falling rate and time are missed, while those on
// cliffs and screen share are met.
std::vector<GoalCheck> CheckGoals(const std::vector<LevelSummary>& levels) {
    std::vector<GoalCheck> goals;
    auto names = [](const std::vector<std::string>& v) {
        std::string s;
        for (const auto& n : v) s += (s.empty() ? "" : ", ") + n;
        return s;
    };
    std::vector<std::string> neverWon, outOfTime, offScreen, cliffs, rises;
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelSummary& l = levels[i];
        const std::string name = ShortName(l.scene);
        if (l.wins == 0) neverWon.push_back(name);
        if (l.meanGameSeconds < kShortestLevel || l.meanGameSeconds > kLongestLevel) {
            // The test uses the exact mean but the text is rounded, so 150.4 seconds is listed as
            // "150 s".
            outOfTime.push_back(name + " " + Format("%.0f s", l.meanGameSeconds));
        }
        if (l.onScreenShare < 0.9) offScreen.push_back(name + " " + Format("%.0f%%", l.onScreenShare * 100));
        if (i > 0) {
            const double change = l.WinRate() - levels[i - 1].WinRate();
            // The small margin absorbs floating-point error: a fall from 0.9 to 0.6 computes as
            // slightly more than 0.3 and would otherwise count as a cliff.
            if (change < -kCliff - 1e-9) cliffs.push_back(name + " " + Format("%+.0f%%", change * 100));
            if (change > kRise + 1e-9) rises.push_back(name + " " + Format("%+.0f%%", change * 100));
        }
    }
    goals.push_back({"every level won at least once", !levels.empty() && neverWon.empty(), names(neverWon)});
    // Small rises on the way are tolerated. Rates of 0.9, 0.7 and 0.8 pass, but 0.9, 0.5 and 0.8
    // fail on the rise of 30 points, although the last is below the first.
    const bool falls = levels.size() >= 2 && levels.back().WinRate() < levels.front().WinRate() && rises.empty();
    std::string fallDetail = names(rises);
    if (levels.size() >= 2 && levels.back().WinRate() >= levels.front().WinRate()) {
        fallDetail = "the last level is won as often as the first" + std::string(fallDetail.empty() ? "" : "; rises: ") + fallDetail;
    }
    goals.push_back({"the win rate falls from the first level to the last", falls, fallDetail});
    goals.push_back({"no cliff in the win rate (a fall of more than 30 points)", cliffs.empty(), names(cliffs)});
    goals.push_back({"every level takes 30-150 game seconds", !levels.empty() && outOfTime.empty(), names(outOfTime)});
    goals.push_back({"the target is on screen 90% of the firing time", offScreen.empty(), names(offScreen)});
    return goals;
}

std::string ReportSvg(const std::vector<LevelSummary>& levels) {
    struct Panel {
        const char* title;
        // A top of exactly 1 also marks the panel as a share, whose axis and bar labels are
        // multiplied by 100.
        double top;  // the value at the panel's top
        double (*value)(const LevelSummary&);
        const char* label;  // printf format of a bar's value
        double bandLow, bandHigh;  // a shaded goal band, or none when equal
    };
    const Panel panels[] = {
        {"Win rate", 1, [](const LevelSummary& l) { return l.WinRate(); }, "%.0f%%", 0, 0},
        {"Mean game seconds (goal 30-150)", 180, [](const LevelSummary& l) { return l.meanGameSeconds; }, "%.0f",
         kShortestLevel, kLongestLevel},
        {"Mean health left", 1, [](const LevelSummary& l) { return l.meanHealthLeft; }, "%.0f%%", 0, 0},
        {"Firing time with the target on screen (goal 90%)", 1, [](const LevelSummary& l) { return l.onScreenShare; },
         "%.0f%%", 0.9, 1.0},
    };
    const int width = 760, panelHeight = 170, left = 50, right = 20, top = 40, gap = 30;
    // The 4 here and in the loop below is the number of panels; a change to the array must change
    // both.
    const int height = top + 4 * (panelHeight + gap) + 10;
    // At least one slot, so that an empty report does not divide by zero.
    const int n = std::max<int>(1, static_cast<int>(levels.size()));
    const double slot = static_cast<double>(width - left - right) / n;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << " " << height << "\" font-family=\"DejaVu Sans, sans-serif\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#FBF8F1\"/>\n"
        << "<text x=\"" << left << "\" y=\"24\" font-size=\"16\" font-weight=\"bold\" fill=\"#223\">"
        << "Balance report: the bot's runs per level, in play order</text>\n";
    for (int p = 0; p < 4; ++p) {
        const Panel& panel = panels[p];
        // For the first panel the plot runs from 64 down to a base of 184, which leaves room for
        // the title above and the level names below.
        const int y0 = top + p * (panelHeight + gap) + 24;  // top of the plot area
        const int plot = panelHeight - 50;
        const int yBase = y0 + plot;
        svg << "<text x=\"" << left << "\" y=\"" << y0 - 16 << "\" font-size=\"13\" fill=\"#223\">"
            << EscapeXml(panel.title) << "</text>\n";
        // SVG y grows downwards, so a value is taken off the base: 90 seconds in the 180 second
        // panel lies at 184 - 60 = 124. Clamping keeps a bar inside its plot, while its label
        // still shows the real value.
        auto yOf = [&](double v) { return yBase - std::clamp(v / panel.top, 0.0, 1.0) * plot; };
        // Drawn before the grid and the bars, since later SVG elements cover earlier ones. In the
        // first position, a band of 30 to 150 seconds would run from 84 to 164.
        if (panel.bandHigh > panel.bandLow) {
            svg << "<rect x=\"" << left << "\" y=\"" << yOf(panel.bandHigh) << "\" width=\"" << width - left - right
                << "\" height=\"" << yOf(panel.bandLow) - yOf(panel.bandHigh) << "\" fill=\"#DDEFD9\"/>\n";
        }
        for (int k = 0; k <= 4; ++k) {
            const double v = panel.top * k / 4;
            svg << "<line x1=\"" << left << "\" x2=\"" << width - right << "\" y1=\"" << yOf(v) << "\" y2=\"" << yOf(v)
                << "\" stroke=\"#CCC\" stroke-width=\"0.6\"/>\n"
                << "<text x=\"" << left - 6 << "\" y=\"" << yOf(v) + 4 << "\" font-size=\"10\" text-anchor=\"end\" fill=\"#666\">"
                << (panel.top == 1 ? Format("%.0f%%", v * 100) : Format("%.0f", v)) << "</text>\n";
        }
        for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
            const double v = panel.value(levels[static_cast<size_t>(i)]);
            // The bar takes the middle 70% of its slot. With ten levels a slot is 69 wide, the bar
            // 48.3, and the margin on either side 10.35.
            const double x = left + slot * i + slot * 0.15, w = slot * 0.7;
            const double y = yOf(v);
            svg << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << w << "\" height=\"" << yBase - y
                << "\" fill=\"#2F6F8F\"/>\n"
                << "<text x=\"" << x + w / 2 << "\" y=\"" << y - 3 << "\" font-size=\"9\" text-anchor=\"middle\" fill=\"#223\">"
                << Format(panel.label, panel.top == 1 ? v * 100 : v) << "</text>\n"
                << "<text x=\"" << x + w / 2 << "\" y=\"" << yBase + 13 << "\" font-size=\"9\" text-anchor=\"middle\" fill=\"#444\">"
                << EscapeXml(ShortName(levels[static_cast<size_t>(i)].scene)) << "</text>\n";
        }
        // The base line comes after the bars so that they do not cover it.
        svg << "<line x1=\"" << left << "\" x2=\"" << width - right << "\" y1=\"" << yBase << "\" y2=\"" << yBase
            << "\" stroke=\"#333\"/>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace GameCore::Autoplay
