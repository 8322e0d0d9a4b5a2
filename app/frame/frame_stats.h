#pragma once
// --stats: frames per second as a JSON line every 5 seconds, and at exit the frame times, draw calls and
// start-up times of the whole run on stderr.

#include <string>
#include <vector>

#include "app/frame/frame_sample.h"
#include "engine/math/vec2.h"

namespace Frames {

class FrameStats {
public:
    /// `firstScene`: the scene shown at start; the first frame of another one is the first level frame.
    /// Empty: there is no such frame to wait for (the demo).
    FrameStats(Clock::time_point launch, std::string firstScene);

    /// After the frame is presented.
    void Add(const FrameSample& frame, const std::string& scene, const FrameView& view, float timeScale);
    /// The whole run's line; nothing when no frame was drawn.
    void Report(double runSeconds) const;

private:
    void PrintPeriod(const FrameSample& frame, const std::string& scene, const FrameView& view, float timeScale);

    Clock::time_point launch_;
    std::string firstScene_;
    std::vector<double> work_;
    long long drawCalls_ = 0, triangles_ = 0;
    double firstFrame_ = -1, interactive_ = -1;
    Clock::time_point periodStart_ = Clock::now();
    int periodFrames_ = 0;
    double periodWork_ = 0;
};

}  // namespace Frames
