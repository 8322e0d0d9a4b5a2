/*
 * Averages frame times over a window, then moves the quality by at most one level for each window
 * judged. AddFrame fills the window, drops the first one after a change and passes the mean to
 * Judge. Later changes of level_ go through SetLevel, which also restarts the settling and the
 * on-budget count.
 */
#include "engine/platform/dynamic_resolution.h"

#include <algorithm>
#include <cmath>

namespace kv {

DynamicResolution::DynamicResolution(DynamicResolutionOptions options)
    : o_(options), raiseWait_(options.windowsBeforeRaise) {
    // With the defaults, (1 - 0.5) / 0.125 gives 4 scale steps, so lowest_ is 4, or 5 with
    // anti-aliasing.
    const int scaleSteps = std::max(0, static_cast<int>(std::lround((o_.maxScale - o_.minScale) / o_.step)));
    lowest_ = (o_.antiAliasing ? 1 : 0) + scaleSteps;
}

float DynamicResolution::Scale() const {
    const int below = std::max(0, level_ - (o_.antiAliasing ? 1 : 0));
    return std::max(o_.minScale, o_.maxScale - o_.step * static_cast<float>(below));
}

bool DynamicResolution::AddFrame(double seconds) {
    // Written as a negated comparison so that a NaN is skipped too.
    if (!(seconds > 0) || seconds > 0.25) return false;
    sum_ += seconds;
    if (++frames_ < o_.minWindowFrames || sum_ < o_.windowSeconds) return false;
    const double mean = sum_ / frames_;
    sum_ = 0;
    frames_ = 0;
    if (settle_ > 0) {
        --settle_;
        return false;
    }
    return Judge(mean);
}

bool DynamicResolution::SetLevel(int level) {
    level = std::clamp(level, 0, lowest_);
    if (level == level_) return false;
    level_ = level;
    settle_ = 1;
    onBudget_ = 0;
    return true;
}

bool DynamicResolution::Judge(double mean) {
    if (hold_ > 0) --hold_;
    if (sinceRaise_ >= 0) ++sinceRaise_;

    // The two windows after a step down: it must have made the frames faster, or it is taken back.
    if (checkStepDown_) {
        checkSum_ += mean;
        if (++checkWindows_ < 2) return false;
        checkStepDown_ = false;
        const double after = checkSum_ / checkWindows_;
        // With the default gain of 0.03, a mean of 20 ms before the step must come down to about
        // 19.4 ms, or the level is raised again.
        if (after > meanBeforeStepDown_ * (1 - o_.usefulGain)) {
            hold_ = o_.holdAfterUselessStep;
            sinceRaise_ = -1;
            return SetLevel(level_ - 1);
        }
        mean = after;
    }
    const bool slow = mean > o_.budgetSeconds * o_.slowFactor;
    if (slow) {
        // Running long soon after a step up: that step was one too many; wait longer before the next.
        if (sinceRaise_ >= 0 && sinceRaise_ <= 4) raiseWait_ = std::min(raiseWait_ * 2, o_.maxWindowsBeforeRaise);
        sinceRaise_ = -1;
        onBudget_ = 0;
        if (hold_ > 0 || level_ >= lowest_) return false;
        meanBeforeStepDown_ = mean;
        checkStepDown_ = true;
        checkWindows_ = 0;
        checkSum_ = 0;
        ++stepsDown_;
        return SetLevel(level_ + 1);
    }
    if (mean > o_.budgetSeconds * o_.onBudgetFactor) {
        onBudget_ = 0;
        return false;
    }
    // onBudget_ goes on counting during a hold, so a step up can follow as soon as the hold runs
    // out.
    if (++onBudget_ < raiseWait_ || hold_ > 0 || level_ == 0) return false;
    sinceRaise_ = 0;
    return SetLevel(level_ - 1);
}

}  // namespace kv
