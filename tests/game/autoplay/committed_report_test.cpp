// The committed balance report (docs/balance/report.json) describes the levels as they are: it was made
// from today's assets and covers every level of the build list for both players.

#include <gtest/gtest.h>

#include <filesystem>

#include "game/autoplay/balance_run.h"
#include "game/game_session.h"

namespace GameCore::Autoplay {
namespace {

TEST(BalanceReportFile, TheCommittedReportWasMadeFromTodaysAssets) {
    const std::filesystem::path assets = GameSession::DefaultAssetsFolder();
    const std::filesystem::path report = assets.parent_path() / "docs" / "balance" / "report.json";
    for (const std::string& problem : ReportProblems(report, assets)) {
        ADD_FAILURE() << problem << "\nThe balance report is stale: run `make balance` and commit docs/balance/.";
    }
}

}  // namespace
}  // namespace GameCore::Autoplay
