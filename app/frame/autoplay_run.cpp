/*
 * Counts finished levels through the bot's callback and frames through AfterFrame, and compares
 * the session's scene with the last finished one to tell when the run may stop.
 */
#include "app/frame/autoplay_run.h"

#include <cstdio>

namespace Frames {

AutoplayRun::AutoplayRun(GameCore::GameSession& session, int levels, double maxSeconds, bool printLines)
    : session_(session), bot_(std::make_unique<GameCore::Autoplay::Bot>(session)), levels_(levels), printLines_(printLines) {
    bot_->SetMaxSeconds(maxSeconds);
    // The callback captures `this`, so the object must not move or go away while the bot can still
    // call it.
    bot_->OnLevelFinished([this](const GameCore::Autoplay::LevelResult& r) {
        summary_.Count(r);
        lastFinishedScene_ = r.scene;
        if (!printLines_) return;
        std::printf("%s\n", GameCore::Autoplay::LevelEndLine(r).c_str());
        std::fflush(stdout);
    });
}

// For whoever reads the bot's lines: where a run starts (a saved game resumes at its level).
void AutoplayRun::AfterFrame() {
    ++summary_.frames;
    const std::string scene = session_.CurrentScenePath();
    if (scene == sceneShown_ || !printLines_) return;
    sceneShown_ = scene;
    std::printf("{\"event\":\"scene_loaded\",\"scene\":\"assets/%s\"}\n", scene.c_str());
    std::fflush(stdout);
}

// With levels_ at 2, the second finish is not enough: the current scene must also be known and
// differ from the one just finished.
bool AutoplayRun::Done() const {
    if (levels_ == 0 || summary_.levels < levels_) return false;
    const std::string scene = session_.CurrentScenePath();
    return !scene.empty() && scene != lastFinishedScene_;
}

void AutoplayRun::PrintSummary(double wallSeconds) {
    if (!printLines_) return;
    summary_.wallSeconds = wallSeconds;
    std::printf("%s\n", GameCore::Autoplay::SummaryLine(summary_).c_str());
    std::fflush(stdout);
}

}  // namespace Frames
