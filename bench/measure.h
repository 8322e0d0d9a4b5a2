#pragma once
// How long the benchmarks warm up, and the fixed run of frames that `make bench-instructions` counts under
// callgrind. Both come from the command line (bench_main.cpp).

#include <functional>

namespace kv::bench {

struct MeasureOptions {
    int maxWarmUpFrames = -1;  // -1: each benchmark warms up as long as it needs for its steady state
    int countedFrames = 0;     // > 0: after the warm-up, run this many frames with callgrind counting
};

MeasureOptions& Options();

/// A benchmark's warm-up, capped by `--warm-up-frames` (the smoke run in `make test` keeps it short).
int WarmUpFrames(int wanted);

/// Runs `step` `count` times with callgrind's instrumentation switched on around it (a no-op outside
/// valgrind). `scripts/bench-instructions` starts the program with the instrumentation off, so the
/// instructions it reads are exactly these steps'.
void CountSteps(const std::function<void()>& step, int count);

/// After the warm-up: the counted run when one was asked for (`--counted-frames`); nothing otherwise.
inline void CountFramesIfAsked(const std::function<void()>& frame) {
    if (Options().countedFrames > 0) CountSteps(frame, Options().countedFrames);
}

}  // namespace kv::bench
