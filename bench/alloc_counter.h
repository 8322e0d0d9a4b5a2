#pragma once
// Counts heap allocations of the whole benchmark program (operator new is replaced in alloc_counter.cpp).

#include <cstdint>

#include <benchmark/benchmark.h>

namespace kv::bench {

uint64_t AllocationCount();

/// Reports `allocs_per_frame` for a benchmark whose iterations are frames. Loop over it rather than over
/// the state (`for (auto _ : allocs)`): then only the iterations' bodies are counted, not the benchmark
/// library's own start and stop of its loop, which allocate a couple of times per run.
class AllocsPerFrame {
public:
    explicit AllocsPerFrame(benchmark::State& state) : state_(state), start_(AllocationCount()), end_(start_) {}
    ~AllocsPerFrame() {
        const uint64_t last = counting_ ? end_ : AllocationCount();
        double frames = static_cast<double>(state_.iterations());
        double allocs = static_cast<double>(last - start_);
        state_.counters["allocs_per_frame"] = frames > 0 ? allocs / frames : 0.0;
    }
    AllocsPerFrame(const AllocsPerFrame&) = delete;
    AllocsPerFrame& operator=(const AllocsPerFrame&) = delete;

    class Iterator {
    public:
        Iterator(AllocsPerFrame& owner, benchmark::State::StateIterator it) : owner_(owner), it_(it) {}
        auto operator*() {
            // The first body starts here: what begin() and end() allocated is left out.
            if (!owner_.counting_) owner_.start_ = AllocationCount(), owner_.counting_ = true;
            return *it_;
        }
        Iterator& operator++() {
            owner_.end_ = AllocationCount();  // before the check that may stop the loop
            ++it_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return it_ != other.it_; }

    private:
        AllocsPerFrame& owner_;
        benchmark::State::StateIterator it_;
    };
    Iterator begin() { return {*this, state_.begin()}; }
    Iterator end() { return {*this, state_.end()}; }

private:
    benchmark::State& state_;
    uint64_t start_;
    uint64_t end_;
    bool counting_ = false;
};

}  // namespace kv::bench
