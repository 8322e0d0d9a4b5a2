#pragma once
// Counts heap allocations of the whole benchmark program (operator new is replaced in alloc_counter.cpp).

#include <cstdint>

#include <benchmark/benchmark.h>

namespace kv::bench {

uint64_t AllocationCount();

/// Reports `allocs_per_frame` for a benchmark whose iterations are frames.
class AllocsPerFrame {
public:
    explicit AllocsPerFrame(benchmark::State& state) : state_(state), start_(AllocationCount()) {}
    ~AllocsPerFrame() {
        double frames = static_cast<double>(state_.iterations());
        double allocs = static_cast<double>(AllocationCount() - start_);
        state_.counters["allocs_per_frame"] = frames > 0 ? allocs / frames : 0.0;
    }
    AllocsPerFrame(const AllocsPerFrame&) = delete;
    AllocsPerFrame& operator=(const AllocsPerFrame&) = delete;

private:
    benchmark::State& state_;
    uint64_t start_;
};

}  // namespace kv::bench
