#include "engine/platform/frame_pacer.h"

#include <thread>

namespace kv {

void FramePacer::Wait(int fps) {
#ifdef __EMSCRIPTEN__
    // The page's animation frames pace a browser build; a sleep would only stall the page.
    fps = 0;
#endif
    using clock = std::chrono::steady_clock;
    const auto now = clock::now();
    if (fps <= 0) {
        started_ = false;
        return;
    }
    const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
    if (!started_ || now > next_ + period) {
        started_ = true;
        next_ = now + period;
        return;
    }
    std::this_thread::sleep_until(next_);
    next_ += period;
}

}  // namespace kv
