#pragma once
// What one frame of the window took, as the pieces that watch the frames read it.

#include <chrono>

#include "engine/render/renderer.h"

namespace Frames {

using Clock = std::chrono::steady_clock;
inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct FrameSample {
    double dt = 0;    // the frame's step, seconds
    double work = 0;  // seconds of work in the frame, pacing excluded
    kv::RenderStats render;
};

}  // namespace Frames
