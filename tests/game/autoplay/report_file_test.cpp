// A written balance report against the assets it claims to describe: up to date only when it was made
// from today's files and holds each player's entry for each level of the build list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/assets_fingerprint.h"
#include "game/autoplay/balance_report.h"
#include "game/autoplay/balance_run.h"
#include "tests/support/temp_assets.h"

namespace GameCore::Autoplay {
namespace {

// The tutorial and two levels, and a report of both players on both levels, made from these files.
void Fill(const kv::test::TempFolder& assets) {
    // Only the two numbered levels need entries: the fresh report below names neither Transition
    // nor Tutorial1 and still has no problems.
    assets.Write("build_list.json",
                 R"({"scenes": ["scenes/Transition.scene.json", "scenes/Tutorial1.scene.json", "scenes/Level01.scene.json",
                    "scenes/Level02.scene.json"]})");
    for (const char* scene : {"Transition", "Tutorial1", "Level01", "Level02"}) {
        assets.Write(std::string("scenes/") + scene + ".scene.json", R"({"objects": []})");
    }
}

// Makes one summary for each pair and leaves the fields not set here at their defaults, so the
// pairs alone decide which entries the report holds.
std::string Report(const std::string& fingerprint, std::vector<std::pair<BotProfile, int>> entries) {
    std::vector<LevelSummary> levels;
    for (auto [player, number] : entries) {
        LevelSummary l;
        l.profile = player;
        l.number = number;
        // The name must be spelled as in the build list: 1 gives scenes/Level01.scene.json. The
        // fixed zero suits one-digit numbers only.
        l.scene = "scenes/Level0" + std::to_string(number) + ".scene.json";
        l.runs = 20;
        levels.push_back(l);
    }
    return ReportJson(levels, fingerprint, 20);
}

TEST(BalanceReportFile, IsUpToDateOnlyWhenMadeFromTodaysAssetsWithEveryLevelOfBothPlayers) {
    const std::vector<std::pair<BotProfile, int>> all{
        {BotProfile::Casual, 1}, {BotProfile::Casual, 2}, {BotProfile::Expert, 1}, {BotProfile::Expert, 2}};
    struct Case {
        const char* what;
        const char* assetChange;  // a file rewritten after the report was made, or none
        bool fingerprinted;
        std::vector<std::pair<BotProfile, int>> entries;
        std::vector<std::string> problems;  // a piece of each problem, in order
    };
    // A scene rewritten later makes the report stale while a picture must not, so a fingerprint
    // that took in sprites would fail here. A level missing for both players gives two problems,
    // casual first.
    const Case cases[] = {
        {"fresh", nullptr, true, all, {}},
        {"a level changed since", "scenes/Level02.scene.json", true, all, {"made from other assets ("}},
        {"a picture changed since", "sprites/ship.png", true, all, {}},
        {"an old report without a fingerprint", nullptr, false, all, {"carries no assetsFingerprint"}},
        {"an expert-only report", nullptr, true, {{BotProfile::Expert, 1}, {BotProfile::Expert, 2}},
         {"no casual entry for scenes/Level01.scene.json", "no casual entry for scenes/Level02.scene.json"}},
        {"a level missing", nullptr, true, {{BotProfile::Casual, 1}, {BotProfile::Expert, 1}},
         {"no casual entry for scenes/Level02.scene.json", "no expert entry for scenes/Level02.scene.json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The report lies in a folder of its own, so writing it cannot alter the assets it is
        // compared with.
        kv::test::TempFolder assets, out;
        Fill(assets);
        // The fingerprint is taken before the asset change below; taken after it, the changed
        // level would pass as fresh.
        std::string report = Report(c.fingerprinted ? kv::AssetsFingerprint::Of(assets.Path()) : "", c.entries);
        // The 19 characters are the key with both its quotes. The value stays under another name,
        // so only the key is missing; if the key is not found, replace throws.
        if (!c.fingerprinted) report.replace(report.find("\"assetsFingerprint\""), 19, "\"madeFrom\"");
        out.Write("report.json", report);
        if (c.assetChange) assets.Write(c.assetChange, "changed");
        const auto problems = ReportProblems(out.Path() / "report.json", assets.Path());
        // Stops here on a different count, since the loop reads c.problems at the same index.
        ASSERT_EQ(problems.size(), c.problems.size()) << (problems.empty() ? "" : problems[0]);
        for (size_t i = 0; i < problems.size(); ++i) {
            EXPECT_NE(problems[i].find(c.problems[i]), std::string::npos) << problems[i];
            EXPECT_NE(problems[i].find("report.json: "), std::string::npos) << "it names the file";
        }
    }
    kv::test::TempFolder assets, out;
    Fill(assets);
    // Cut off inside the array, so the text does not parse; that must give one problem and no list
    // of missing entries.
    out.Write("report.json", "{\"levels\": [");
    const auto broken = ReportProblems(out.Path() / "report.json", assets.Path());
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_NE(broken[0].find("not a report"), std::string::npos) << broken[0];
    EXPECT_NE(ReportProblems(out.Path() / "missing.json", assets.Path()).at(0).find("cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace GameCore::Autoplay
