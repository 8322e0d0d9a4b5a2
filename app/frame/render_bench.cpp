/*
 * Drops the warm-up frames, gathers the rest until their steps add up to the set time, and prints
 * averages and percentiles from them.
 */
#include "app/frame/render_bench.h"

#include <algorithm>
#include <cstdio>

namespace Frames {

bool RenderBench::Add(const FrameSample& frame, double elapsed) {
    if (elapsed < kWarmUp) return false;
    work_.push_back(frame.work);
    drawCalls_ += frame.render.drawCalls;
    triangles_ += frame.render.triangles;
    // The frame steps decide the end, not `elapsed`: with steps of 0.02 s and 5 s to measure, that
    // takes about 250 frames.
    measured_ += frame.dt;
    return measured_ >= seconds_;
}

void RenderBench::Report(kv::RenderDriver& driver) const {
    // Without a measured frame there is nothing to divide by or index.
    if (work_.empty()) return;
    std::vector<double> w = work_;
    std::sort(w.begin(), w.end());
    const auto n = static_cast<double>(w.size());
    const kv::Vec2 size = driver.FrameSize();
    std::printf("render bench: %.0fx%.0f, %s, MSAA %d: %zu frames in %.2f s: %.1f fps, %.2f ms per frame "
                "(p50 %.2f, p95 %.2f); %.0f draw calls and %.0f triangles per frame\n",
                size.x, size.y, driver.Renderer().Description().c_str(), driver.GetWindow().Samples(), w.size(),
                measured_, n / measured_, measured_ / n * 1e3, w[w.size() / 2] * 1e3, w[w.size() * 95 / 100] * 1e3,
                static_cast<double>(drawCalls_) / n, static_cast<double>(triangles_) / n);
}

}  // namespace Frames
