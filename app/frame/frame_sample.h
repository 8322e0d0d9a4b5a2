#pragma once
// What one frame of the window took, as the pieces that watch the frames read it.

#include <chrono>

#include "engine/math/vec2.h"
#include "engine/render/renderer.h"

namespace Frames {

using Clock = std::chrono::steady_clock;
inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct FrameSample {
    double dt = 0;    // the frame's step, seconds
    double work = 0;  // seconds of work in the frame, pacing excluded
    kv::RenderStats render;
};

/// What the frame was drawn into: its pixels, pixels per window point, the dynamic resolution's scale and
/// the samples per pixel.
struct FrameView {
    kv::Vec2 size;
    float pixelRatio = 1;
    float renderScale = 1;
    int samples = 0;
};

}  // namespace Frames
