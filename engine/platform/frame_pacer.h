#pragma once
// FramePacer: sleeps so that frames come at most `fps` times a second, where vsync does not pace them.

#include <chrono>

namespace kv {

class FramePacer {
public:
    /// Waits until the next frame is due; fps <= 0 does not wait. A late frame resets the schedule, so
    /// a stall is not followed by a burst of frames.
    void Wait(int fps);

private:
    std::chrono::steady_clock::time_point next_{};
    bool started_ = false;
};

}  // namespace kv
