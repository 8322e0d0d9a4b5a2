/*
 * Turns the results of played levels into a balance report. Summarize folds one player's runs of a
 * level into a LevelSummary, and AddIdle puts the idle player's figures on the same summary. The
 * summaries then go to independent outputs: JSON, a line of text, a list of goals met or missed,
 * and an SVG chart. Shares stay fractions from 0 to 1 until they are written as percentages. A
 * player's summaries must come in play order, because the goals compare neighbours and take the
 * last entry as the last level.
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
    // Cuts at the first dot, so that a double extension goes as a whole. The folder is removed
    // before this, since a dot in its name would otherwise end the text too early.
    if (auto dot = n.find('.'); dot != std::string::npos) n = n.substr(0, dot);
    return n;
}

// The format must take exactly one double. Text beyond 63 characters is cut off by snprintf.
std::string Format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// Rounds to a whole percent, while the goals compare the unrounded share: 0.604 is shown as 60%
// but still lies above a limit of 0.6.
std::string Percent(double share) { return Format("%.0f%%", share * 100); }

// Needed wherever a scene name or title goes into the SVG, as a bare < or & would make the XML
// invalid. The apostrophe can stay, being legal in element text.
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

// The separator depends on what has been written so far, so an empty list gives an empty string,
// which is the detail text of a goal that is met.
std::string Names(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& n : v) s += (s.empty() ? "" : ", ") + n;
    return s;
}

// The pointers lead into `levels`, so they hold only while that vector lives and does not grow.
// The order is kept, and the step check in CasualGoals depends on that.
std::vector<const LevelSummary*> Of(const std::vector<LevelSummary>& levels, BotProfile profile) {
    std::vector<const LevelSummary*> out;
    for (const LevelSummary& l : levels) {
        if (l.profile == profile) out.push_back(&l);
    }
    return out;
}

// The casual player's goals.
void CasualGoals(const std::vector<const LevelSummary*>& levels, std::vector<GoalCheck>& goals) {
    const std::string who = "casual: ";
    // Each list gathers the levels that miss one goal: the goal is met when its list is empty, and
    // otherwise the list is its detail text. `levels` must not be empty, since its front and back
    // are read below; CheckGoals sees to that.
    std::vector<std::string> neverWon, outOfTime, steps;
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelSummary& l = *levels[i];
        const std::string name = ShortName(l.scene);
        if (l.wins == 0) neverWon.push_back(name);
        if (l.meanGameSeconds < kShortestLevel || l.meanGameSeconds > kLongestLevel) {
            outOfTime.push_back(name + " " + Format("%.0f s", l.meanGameSeconds));
        }
        if (i > 0) {
            // The neighbour is the previous entry in the list, whatever its number. The 1e-9
            // absorbs rounding: 0.7 - 0.9 comes out slightly below -0.2 in doubles, and a fall of
            // exactly 20 points must still pass.
            const double change = l.WinRate() - levels[i - 1]->WinRate();
            if (change > kRise + 1e-9 || change < -kFall - 1e-9) steps.push_back(name + " " + Format("%+.0f", change * 100));
        }
    }
    // The last block: the levels of the last level's block of ten (21-30 of thirty, 11-12 of twelve).
    const int last = levels.back()->number;
    // Taking 1 off first keeps a multiple of ten in its own block: (30 - 1) / 10 * 10 + 1 is 21,
    // where 30 / 10 * 10 + 1 would give 31.
    const int blockStart = (last - 1) / kBlock * kBlock + 1;
    // blockFirst sinks to the lowest level actually present in the block, so a report of levels 25
    // to 30 names 25-30 and not 21-30.
    int blockRuns = 0, blockWins = 0, blockFirst = last;
    for (const LevelSummary* l : levels) {
        if (l->number < blockStart) continue;
        // Runs are pooled, so a level with more runs weighs more: 9 wins of 10 and 5 of 30 make 14
        // of 40, or 35%, and not the 53% that averaging the two rates would give.
        blockRuns += l->runs;
        blockWins += l->wins;
        blockFirst = std::min(blockFirst, l->number);
    }
    const double first = levels.front()->WinRate();
    const double block = blockRuns > 0 ? static_cast<double>(blockWins) / blockRuns : 0;
    const bool inBlock = block >= kLastBlockLow - 1e-9 && block <= kLastBlockHigh + 1e-9;
    const std::string blockName = "the last block (levels " + std::to_string(blockFirst) + "-" + std::to_string(last) + ")";
    if (levels.front()->number == 1) {
        // A single level cannot show a fall, so two entries are required besides the two limits.
        goals.push_back({who + "the win rate falls from at least 90% on the first level to 40-60% on " + blockName,
                         levels.size() >= 2 && first >= kFirstLevelWins - 1e-9 && inBlock,
                         ShortName(levels.front()->scene) + " " + Percent(first) + ", last block " + Percent(block)});
    } else {
        // A report of some levels only (--first-level): the first level is not among them.
        goals.push_back({who + "the win rate is 40-60% on " + blockName, inBlock, "last block " + Percent(block)});
    }
    goals.push_back({who + "no step to the next level rises more than 15 points or falls more than 20", steps.empty(),
                     Names(steps)});
    goals.push_back({who + "every level won at least once", neverWon.empty(), Names(neverWon)});
    goals.push_back({who + "every level takes 30-180 game seconds", outOfTime.empty(), Names(outOfTime)});
}

}  // namespace

LevelSummary Summarize(const std::string& scene, int number, const std::vector<LevelResult>& runs) {
    LevelSummary s;
    s.scene = scene;
    s.number = number;
    s.runs = static_cast<int>(runs.size());
    // The first run's profile stands for all of them, so the caller must not mix players in one
    // call. Without runs the summary keeps its default profile and means.
    if (!runs.empty()) s.profile = runs.front().profile;
    double seconds = 0, health = 0, firing = 0, seen = 0;
    for (const LevelResult& r : runs) {
        s.wins += r.outcome == "success";
        seconds += r.seconds;
        // A failed run counts as zero health whatever it recorded. An outcome that is neither
        // "success" nor "fail" keeps its health but adds no win.
        health += r.outcome == "fail" ? 0.0 : r.healthLeft;
        firing += r.firingSeconds;
        seen += r.firingOnScreenSeconds;
    }
    if (s.runs > 0) {
        s.meanGameSeconds = seconds / s.runs;
        s.meanHealthLeft = health / s.runs;
    }
    // Dividing the sums lets a run with little firing count for little. With no firing at all the
    // share is 1, so such a level is not reported as off screen.
    s.onScreenShare = firing > 0 ? seen / firing : 1.0;
    return s;
}

// Sets the idle figures afresh, so a second call replaces the first one's and does not add to
// them.
void AddIdle(LevelSummary& summary, const std::vector<LevelResult>& idleRuns) {
    summary.idleRuns = static_cast<int>(idleRuns.size());
    summary.idleLosses = 0;
    double firstHit = 0;
    for (const LevelResult& r : idleRuns) {
        summary.idleLosses += r.outcome == "fail";
        // A negative time means the run had no hit, and its full length is used instead. A hit at
        // 10 s and a 90 s run without one average to 50 s, so the mean can understate the true
        // wait.
        firstHit += r.firstHitSeconds >= 0 ? r.firstHitSeconds : r.seconds;
    }
    summary.idleFirstHitSeconds = idleRuns.empty() ? 0 : firstHit / static_cast<double>(idleRuns.size());
}

std::string ReportJson(const std::vector<LevelSummary>& levels, const std::string& assetsFingerprint, int seeds) {
    nlohmann::json list = nlohmann::json::array();
    // Adds half a unit away from zero before the cast drops the fraction: 0.66667 becomes 667.17,
    // then 667, then 0.667.
    auto round3 = [](double v) { return static_cast<double>(static_cast<long long>(v * 1000 + (v >= 0 ? 0.5 : -0.5))) / 1000; };
    for (const LevelSummary& l : levels) {
        nlohmann::json entry{{"profile", ProfileName(l.profile)},
                             {"scene", l.scene},
                             {"number", l.number},
                             {"runs", l.runs},
                             {"wins", l.wins},
                             {"meanGameSeconds", round3(l.meanGameSeconds)},
                             {"meanHealthLeft", round3(l.meanHealthLeft)},
                             {"onScreenShare", round3(l.onScreenShare)}};
        // The idle keys are absent when no idle runs were added, so a reader has to treat them as
        // optional and not take them for zero.
        if (l.idleRuns > 0) {
            entry["idleRuns"] = l.idleRuns;
            entry["idleLossShare"] = round3(l.IdleLossShare());
            entry["idleFirstHitSeconds"] = round3(l.idleFirstHitSeconds);
        }
        list.push_back(entry);
    }
    // This json type sorts object keys by name, so their order in the text is not the order
    // written here. The level array keeps the order of `levels`.
    return nlohmann::json{{"assetsFingerprint", assetsFingerprint}, {"seeds", seeds}, {"levels", list}}.dump(2) + "\n";
}

std::string SummaryLine(const LevelSummary& l) {
    char buf[240];
    // The widths are minimums that line the columns up from one call to the next. A longer name is
    // not cut; it pushes the rest of its line to the right.
    std::snprintf(buf, sizeof buf, "%-7s %-10s wins %2d/%-2d  %6.1f s  health %3.0f%%  on screen %3.0f%%",
                  ProfileName(l.profile), ShortName(l.scene).c_str(), l.wins, l.runs, l.meanGameSeconds,
                  l.meanHealthLeft * 100, l.onScreenShare * 100);
    std::string line = buf;
    if (l.idleRuns > 0) {
        // `line` already holds a copy of the first part, so the buffer can be reused.
        std::snprintf(buf, sizeof buf, "  idle lost %d/%d, first hit %.1f s", l.idleLosses, l.idleRuns,
                      l.idleFirstHitSeconds);
        line += buf;
    }
    return line;
}

std::vector<GoalCheck> CheckGoals(const std::vector<LevelSummary>& levels) {
    std::vector<GoalCheck> goals;
    // An empty report gives one missed goal, so that measuring nothing cannot pass for success.
    if (levels.empty()) {
        goals.push_back({"some level measured", false, "the report has no levels"});
        return goals;
    }
    // A player without entries gets no goals at all, neither met nor missed.
    if (const auto casual = Of(levels, BotProfile::Casual); !casual.empty()) CasualGoals(casual, goals);
    if (const auto expert = Of(levels, BotProfile::Expert); !expert.empty()) {
        std::vector<std::string> low;
        for (const LevelSummary* l : expert) {
            if (l->WinRate() < kExpertWins - 1e-9) low.push_back(ShortName(l->scene) + " " + Percent(l->WinRate()));
        }
        goals.push_back({"expert: at least 90% wins on every level", low.empty(), Names(low)});
    }
    std::vector<std::string> offScreen, slow, spared;
    int lateRuns = 0, lateLosses = 0;
    for (const LevelSummary& l : levels) {
        const std::string name = ShortName(l.scene);
        // Checked for each player's entry, so the text starts with the profile to tell two entries
        // of the same level apart.
        if (l.onScreenShare < kOnScreen - 1e-9) offScreen.push_back(std::string(ProfileName(l.profile)) + " " + name + " " + Percent(l.onScreenShare));
        if (l.idleRuns == 0) continue;
        if (l.number >= kIdleHitFrom && l.idleFirstHitSeconds > kIdleFirstHit + 1e-9) {
            slow.push_back(name + " " + Format("%.1f s", l.idleFirstHitSeconds));
        }
        if (l.number >= kIdleLosesFrom) {
            lateRuns += l.idleRuns;
            lateLosses += l.idleLosses;
            // Exactly half lost counts as spared, in line with the goal below, which asks for more
            // than half. The list is only an explanation: the goal is judged on all late runs
            // pooled and can be met while some levels are named here.
            if (l.IdleLossShare() <= 0.5) spared.push_back(name + " " + Percent(l.IdleLossShare()));
        }
    }
    goals.push_back({"the target is on screen at least 90% of the firing time", offScreen.empty(), Names(offScreen)});
    bool idle = false;
    for (const LevelSummary& l : levels) idle = idle || l.idleRuns > 0;
    if (idle) {
        goals.push_back({"idle: first hit within 20 game seconds on every level from level 3 on", slow.empty(), Names(slow)});
        // A report without a level 10 has nothing to say about it.
        const double share = lateRuns > 0 ? static_cast<double>(lateLosses) / lateRuns : 0;
        if (lateRuns > 0) {
            goals.push_back({"idle: loses most of its runs from level 10 on", share > 0.5,
                             "lost " + Percent(share) + (spared.empty() ? "" : "; most runs survived on " + Names(spared))});
        }
    }
    return goals;
}

// [SECTION] The picture: a legend, then one panel per figure over the levels in play order.
std::string ReportSvg(const std::vector<LevelSummary>& levels) {
    struct Player {
        BotProfile profile;
        const char* colour;
    };
    const Player players[] = {{BotProfile::Casual, "#D9782D"}, {BotProfile::Expert, "#2F6F8F"}};
    const char* idleColour = "#6E6E6E";
    std::vector<BotProfile> present;
    // Follows the order of `players`, not of `levels`, so the legend, bars and curves keep the
    // same order in every report.
    for (const Player& p : players) {
        if (!Of(levels, p.profile).empty()) present.push_back(p.profile);
    }
    auto colourOf = [&](BotProfile p) {
        for (const Player& q : players) {
            if (q.profile == p) return q.colour;
        }
        return idleColour;
    };
    // The levels along the axis: every level number any player reached, in order.
    std::vector<std::pair<int, std::string>> axis;
    for (const LevelSummary& l : levels) {
        // A level is identified by its number, and the first entry with that number supplies the
        // name.
        if (std::none_of(axis.begin(), axis.end(), [&](const auto& a) { return a.first == l.number; })) {
            axis.emplace_back(l.number, ShortName(l.scene));
        }
    }
    std::sort(axis.begin(), axis.end());
    // Positions close up over missing numbers: levels 1, 2 and 5 take slots 0, 1 and 2. The final
    // return is not reached for numbers from `levels`, since the axis holds them all.
    auto slotOf = [&](int number) {
        for (size_t i = 0; i < axis.size(); ++i) {
            if (axis[i].first == number) return static_cast<int>(i);
        }
        return 0;
    };
    bool idle = false;
    for (const LevelSummary& l : levels) idle = idle || l.idleRuns > 0;

    enum Style { kCurve, kBars, kIdleBars };
    struct Panel {
        const char* title;
        Style style;
        double top;  // the value at the panel's top
        // A plain function pointer, so the lambdas given for it cannot capture anything.
        double (*value)(const LevelSummary&);
        bool percent;
        double bandLow, bandHigh;  // a shaded goal band, or none when equal
        int bandFrom;              // the first level number the band applies to
    };
    std::vector<Panel> panels = {
        {"Win rate (casual goal: 40-60% over the last block)", kCurve, 1, [](const LevelSummary& l) { return l.WinRate(); },
         true, kLastBlockLow, kLastBlockHigh, axis.empty() ? 0 : (axis.back().first - 1) / kBlock * kBlock + 1},
        {"Mean game seconds (goal 30-180)", kBars, 180, [](const LevelSummary& l) { return l.meanGameSeconds; }, false,
         kShortestLevel, kLongestLevel, 0},
        {"Mean health left", kBars, 1, [](const LevelSummary& l) { return l.meanHealthLeft; }, true, 0, 0, 0},
        {"Firing time with the target on screen (goal 90%)", kBars, 1, [](const LevelSummary& l) { return l.onScreenShare; },
         true, kOnScreen, 1.0, 0},
    };
    if (idle) {
        panels.push_back({"Idle player: mean seconds to the first hit (goal at most 20 from level 3)", kIdleBars, kLongestLevel,
                          [](const LevelSummary& l) { return l.idleFirstHitSeconds; }, false, 0, kIdleFirstHit, kIdleHitFrom});
        panels.push_back({"Idle player: share of runs lost (goal: most from level 10)", kIdleBars, 1,
                          [](const LevelSummary& l) { return l.IdleLossShare(); }, true, 0.5, 1.0, kIdleLosesFrom});
    }
    const int width = 960, panelHeight = 170, left = 50, right = 20, top = 62, gap = 30;
    // Each panel takes 170 plus a gap of 30, so four panels give 62 + 800 + 10 = 872 and the two
    // idle ones raise it to 1272.
    const int height = top + static_cast<int>(panels.size()) * (panelHeight + gap) + 10;
    // At least one slot, so that an empty report does not divide by zero.
    const int n = std::max<int>(1, static_cast<int>(axis.size()));
    const double slot = static_cast<double>(width - left - right) / n;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << " " << height << "\" font-family=\"DejaVu Sans, sans-serif\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#FBF8F1\"/>\n"
        << "<text x=\"" << left << "\" y=\"24\" font-size=\"16\" font-weight=\"bold\" fill=\"#223\">"
        << "Balance report: each player's runs per level, in play order</text>\n";
    double legendX = left;
    auto legend = [&](const char* colour, const std::string& label) {
        svg << "<rect class=\"legend\" x=\"" << legendX << "\" y=\"36\" width=\"12\" height=\"12\" fill=\"" << colour << "\"/>\n"
            << "<text x=\"" << legendX + 17 << "\" y=\"46\" font-size=\"12\" fill=\"#223\">" << EscapeXml(label) << "</text>\n";
        // The text width is estimated at 7.5 units a character: "casual player" has 13, so the
        // next entry starts 127.5 units further on.
        legendX += 30 + 7.5 * static_cast<double>(label.size());
    };
    for (BotProfile p : present) legend(colourOf(p), p == BotProfile::Casual ? "casual player" : "expert player");
    if (idle) legend(idleColour, "idle player (taps to start, then nothing)");

    for (size_t p = 0; p < panels.size(); ++p) {
        const Panel& panel = panels[p];
        const int y0 = top + static_cast<int>(p) * (panelHeight + gap) + 24;  // top of the plot area
        // Of the panel's 170 units, 24 above the plot hold the title and 26 below hold the level
        // names, which leaves 120.
        const int plot = panelHeight - 50;
        const int yBase = y0 + plot;
        svg << "<text x=\"" << left << "\" y=\"" << y0 - 16 << "\" font-size=\"13\" fill=\"#223\">"
            << EscapeXml(panel.title) << "</text>\n";
        // SVG's y grows downwards, so 0 lies on yBase and larger values have a smaller y. In the
        // panel that ends at 180, a value of 90 sits 60 units up; 240 is clamped to the top,
        // though a bar's label still shows 240.
        auto yOf = [&](double v) { return yBase - std::clamp(v / panel.top, 0.0, 1.0) * plot; };
        // The band starts at the first level it applies to.
        const auto bandStart = std::find_if(axis.begin(), axis.end(), [&](const auto& a) { return a.first >= panel.bandFrom; });
        // SVG paints in document order, so the band is written first to lie under the grid and the
        // bars. If no level on the axis reaches bandFrom, nothing is shaded.
        if (panel.bandHigh > panel.bandLow && bandStart != axis.end()) {
            const double x = left + slot * static_cast<double>(bandStart - axis.begin());
            svg << "<rect x=\"" << x << "\" y=\"" << yOf(panel.bandHigh) << "\" width=\"" << width - right - x
                << "\" height=\"" << yOf(panel.bandLow) - yOf(panel.bandHigh) << "\" fill=\"#DDEFD9\"/>\n";
        }
        // Five grid lines at the quarters of the scale: 0, 45, 90, 135 and 180 for the seconds.
        for (int k = 0; k <= 4; ++k) {
            const double v = panel.top * k / 4;
            svg << "<line x1=\"" << left << "\" x2=\"" << width - right << "\" y1=\"" << yOf(v) << "\" y2=\"" << yOf(v)
                << "\" stroke=\"#CCC\" stroke-width=\"0.6\"/>\n"
                << "<text x=\"" << left - 6 << "\" y=\"" << yOf(v) + 4 << "\" font-size=\"10\" text-anchor=\"end\" fill=\"#666\">"
                << (panel.percent ? Percent(v) : Format("%.0f", v)) << "</text>\n";
        }
        const std::vector<BotProfile> series = panel.style == kIdleBars ? std::vector<BotProfile>{} : present;
        // Bars: one per player side by side in each level's slot (the idle player's from whichever entry carries it).
        const size_t perSlot = panel.style == kIdleBars ? 1 : std::max<size_t>(1, series.size());
        // Bars fill 80% of a slot, leaving a tenth free on either side. With two players, ten
        // levels give bars 35.6 units wide, which get labels, while thirty give about 11.9, too
        // narrow for them.
        const double barWidth = slot * 0.8 / static_cast<double>(perSlot);
        const bool labels = barWidth >= 22;
        auto bar = [&](double x, double v, const char* colour) {
            const double y = yOf(v);
            svg << "<rect class=\"bar\" x=\"" << x << "\" y=\"" << y << "\" width=\"" << barWidth << "\" height=\"" << yBase - y
                << "\" fill=\"" << colour << "\"/>\n";
            if (labels) {
                svg << "<text x=\"" << x + barWidth / 2 << "\" y=\"" << y - 3
                    << "\" font-size=\"9\" text-anchor=\"middle\" fill=\"#223\">"
                    << (panel.percent ? Format("%.0f", v * 100) : Format("%.0f", v)) << "</text>\n";
            }
        };
        if (panel.style == kIdleBars) {
            for (const LevelSummary& l : levels) {
                if (l.idleRuns == 0) continue;
                bar(left + slot * slotOf(l.number) + slot * 0.1, panel.value(l), idleColour);
            }
        } else {
            for (size_t s = 0; s < series.size(); ++s) {
                const auto list = Of(levels, series[s]);
                if (panel.style == kBars) {
                    for (const LevelSummary* l : list) {
                        // The player's index shifts its bar by whole bar widths, so the second
                        // player's stands right against the first's.
                        bar(left + slot * slotOf(l->number) + slot * 0.1 + barWidth * static_cast<double>(s), panel.value(*l),
                            colourOf(series[s]));
                    }
                    continue;
                }
                // The expert's dashed, so that the casual curve shows through where the two agree.
                svg << "<polyline class=\"curve\" fill=\"none\" stroke=\"" << colourOf(series[s]) << "\" stroke-width=\"2\""
                    << (series[s] == BotProfile::Expert ? " stroke-dasharray=\"6 4\"" : "") << " points=\"";
                // Points sit at the slot centres and are joined in list order, so the line runs
                // straight across a level this player has no entry for.
                for (const LevelSummary* l : list) {
                    svg << left + slot * (slotOf(l->number) + 0.5) << "," << yOf(panel.value(*l)) << " ";
                }
                svg << "\"/>\n";
                // The circles keep a player with a single level visible, since a polyline of one
                // point draws nothing. Their titles are written as percentages, so a curve panel
                // must show a share.
                for (const LevelSummary* l : list) {
                    svg << "<circle cx=\"" << left + slot * (slotOf(l->number) + 0.5) << "\" cy=\"" << yOf(panel.value(*l))
                        << "\" r=\"3\" fill=\"" << colourOf(series[s]) << "\"><title>" << ProfileName(series[s]) << " "
                        << EscapeXml(ShortName(l->scene)) << " " << Percent(panel.value(*l)) << "</title></circle>\n";
                }
            }
        }
        for (size_t i = 0; i < axis.size(); ++i) {
            std::string label = axis[i].second;
            // The rfind from position 0 tests for a leading "Level". The slot falls below 60 from
            // fifteen levels on (890 / 15 is about 59.3), and "Level03" then shrinks to "03".
            if (label.rfind("Level", 0) == 0 && slot < 60) label = label.substr(5);
            svg << "<text x=\"" << left + slot * (static_cast<double>(i) + 0.5) << "\" y=\"" << yBase + 13
                << "\" font-size=\"9\" text-anchor=\"middle\" fill=\"#444\">" << EscapeXml(label) << "</text>\n";
        }
        // Written last so that the base line covers the feet of the bars.
        svg << "<line x1=\"" << left << "\" x2=\"" << width - right << "\" y1=\"" << yBase << "\" y2=\"" << yBase
            << "\" stroke=\"#333\"/>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace GameCore::Autoplay
