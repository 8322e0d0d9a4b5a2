#pragma once
// DynamicResolution: the picture quality that the frame budget allows, as a ladder of levels: at the top
// anti-aliasing (when there is any to give up) at the full render scale, then the full scale without it,
// then the scale a step lower each level, down to a floor. Fed the time between shown frames, it steps
// down a level when frames run long and back up once they have kept to the budget for a while. A step
// down that leaves the frames no faster (they are not bound by pixels, or the display shows fewer frames
// a second than the budget) is taken back, and the level is then left alone for longer; a step up that
// makes them run long again doubles the wait before the next one.

namespace kv {

struct DynamicResolutionOptions {
    double budgetSeconds = 1.0 / 60;
    float minScale = 0.5f;
    float maxScale = 1.0f;
    float step = 0.125f;
    /// The top level draws with anti-aliasing, the first thing given up when frames run long.
    bool antiAliasing = false;
    /// Frames are judged in windows of this long (and at least a few frames), so that the waits below
    /// take the same time on a slow device as on a fast one.
    double windowSeconds = 0.5;
    int minWindowFrames = 4;
    /// A window whose mean frame is longer than the budget times this runs long.
    double slowFactor = 1.2;
    /// ... and one no longer than the budget times this keeps to it.
    double onBudgetFactor = 1.08;
    /// A step down must make the frames at least this much faster (measured over two windows), or it is
    /// taken back.
    double usefulGain = 0.03;
    /// Windows on budget in a row before a step up; doubled after a step up that had to be taken back.
    int windowsBeforeRaise = 6;
    int maxWindowsBeforeRaise = 120;
    /// Windows without any change after a step down that did not help.
    int holdAfterUselessStep = 60;
};

class DynamicResolution {
public:
    explicit DynamicResolution(DynamicResolutionOptions options = {});

    /// One shown frame, `seconds` after the one before. A gap over a quarter of a second (a hidden page, a
    /// scene load) is no frame of play and is skipped. True when Scale() or AntiAliasing() changed with it.
    bool AddFrame(double seconds);
    float Scale() const;
    bool AntiAliasing() const { return o_.antiAliasing && level_ == 0; }
    /// Steps taken down so far.
    int StepsDown() const { return stepsDown_; }

private:
    bool Judge(double mean);
    bool SetLevel(int level);

    DynamicResolutionOptions o_;
    int level_ = 0;           // 0: the best picture
    int lowest_ = 0;          // the floor's level
    double sum_ = 0;
    int frames_ = 0;
    int settle_ = 0;          // windows to skip after a change (the resize itself costs a frame or two)
    int checkWindows_ = 0;    // windows measured so far after a step down
    double checkSum_ = 0;
    int onBudget_ = 0;        // windows on budget in a row
    int hold_ = 0;            // windows left in which nothing changes
    int raiseWait_;           // windows on budget needed before a step up
    bool checkStepDown_ = false;
    double meanBeforeStepDown_ = 0;
    int sinceRaise_ = -1;     // windows since the last step up (-1: none pending)
    int stepsDown_ = 0;
};

}  // namespace kv
