/*
 * Collects every frame's work time and render counts for a report on the whole run, and keeps
 * separate sums for a line printed about every five seconds. Add feeds both, while only the
 * periodic sums are reset. Times since launch start at -1, which means not reached yet.
 */
#include "app/frame/frame_stats.h"

#include <algorithm>
#include <cstdio>

namespace Frames {

FrameStats::FrameStats(Clock::time_point launch, std::string firstScene)
    : launch_(launch), firstScene_(std::move(firstScene)) {}

void FrameStats::Add(const FrameSample& frame, const std::string& scene, const FrameView& view, float timeScale) {
    drawCalls_ += frame.render.drawCalls;
    triangles_ += frame.render.triangles;
    work_.push_back(frame.work);
    if (firstFrame_ < 0) firstFrame_ = Seconds(Clock::now() - launch_);
    if (!firstScene_.empty() && interactive_ < 0 && scene != firstScene_) interactive_ = Seconds(Clock::now() - launch_);
    PrintPeriod(frame, scene, view, timeScale);
}

void FrameStats::PrintPeriod(const FrameSample& frame, const std::string& scene, const FrameView& view, float timeScale) {
    ++periodFrames_;
    periodWork_ += frame.work;
    const double period = Seconds(Clock::now() - periodStart_);
    // The averages divide by the time that really passed: 330 frames in 5.5 s give 60.0 fps. Draw
    // calls and triangles are those of the latest frame alone.
    if (period < 5.0) return;
    std::printf("{\"event\":\"fps\",\"scene\":\"assets/%s\",\"fps\":%.1f,\"frameMs\":%.2f,\"workMs\":%.2f,"
                "\"drawCalls\":%d,\"triangles\":%d,\"width\":%d,\"height\":%d,\"pixelRatio\":%.2f,"
                "\"renderScale\":%.3f,\"msaa\":%d,\"timeScale\":%.2f}\n",
                scene.c_str(), periodFrames_ / period, period * 1e3 / periodFrames_, periodWork_ * 1e3 / periodFrames_,
                frame.render.drawCalls, frame.render.triangles, static_cast<int>(view.size.x),
                static_cast<int>(view.size.y), view.pixelRatio, view.renderScale, view.samples, timeScale);
    std::fflush(stdout);
    periodStart_ = Clock::now();
    periodFrames_ = 0;
    periodWork_ = 0;
}

void FrameStats::Report(double runSeconds) const {
    // Also keeps the divisions and indexes below away from an empty list.
    if (work_.empty()) return;
    // Sorted as a copy, since the method is const. The percentiles are then plain indexes: of 200
    // frames, p50 is entry 100 and p95 entry 190, counted from 0.
    std::vector<double> w = work_;
    std::sort(w.begin(), w.end());
    double sum = 0;
    for (double x : w) sum += x;
    const double mean = sum / static_cast<double>(w.size());
    const auto n = static_cast<double>(w.size());
    std::fprintf(stderr,
                 "korvessa: %zu frames in %.2f s (%.1f fps shown); work per frame %.2f ms mean, %.2f ms p50, "
                 "%.2f ms p95 (%.0f fps possible); %.1f draw calls and %.0f triangles per frame; first frame "
                 "%.0f ms after launch",
                 w.size(), runSeconds, n / runSeconds, mean * 1e3, w[w.size() / 2] * 1e3, w[w.size() * 95 / 100] * 1e3,
                 1.0 / mean, static_cast<double>(drawCalls_) / n, static_cast<double>(triangles_) / n, firstFrame_ * 1e3);
    if (interactive_ >= 0) std::fprintf(stderr, ", first level frame %.0f ms after launch", interactive_ * 1e3);
    std::fprintf(stderr, "\n");
}

}  // namespace Frames
