/*
 * Keeps the one options object that the benchmarks share, created on first use, and applies it to
 * warm-ups; without valgrind's header the callgrind macros expand to nothing.
 */
#include "bench/measure.h"

#include <algorithm>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

namespace kv::bench {

MeasureOptions& Options() {
    static MeasureOptions options;
    return options;
}

int WarmUpFrames(int wanted) {
    // A cap of 0 skips the warm-up altogether; wanted 60 with cap 10 gives 10.
    const int cap = Options().maxWarmUpFrames;
    return cap < 0 ? wanted : std::min(wanted, cap);
}

void CountSteps(const std::function<void()>& step, int count) {
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < count; ++i) step();
    CALLGRIND_STOP_INSTRUMENTATION;
}

}  // namespace kv::bench
