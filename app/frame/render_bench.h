#pragma once
// --bench-render: after a second of warm-up, the frames of the busy sea for a set time, then one line of
// frames per second and milliseconds per frame on stdout.

#include <vector>

#include "app/frame/frame_sample.h"
#include "engine/platform/render_driver.h"

namespace Frames {

class RenderBench {
public:
    static constexpr double kWarmUp = 1.0;

    explicit RenderBench(double seconds) : seconds_(seconds) {}
    /// After the frame is presented; true once the measured time is over.
    bool Add(const FrameSample& frame, double elapsed);
    void Report(kv::RenderDriver& driver) const;

private:
    double seconds_;
    std::vector<double> work_;
    long long drawCalls_ = 0, triangles_ = 0;
    double measured_ = 0;
};

}  // namespace Frames
