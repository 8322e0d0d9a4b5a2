// Frame cost of the runtime with many components that update, and of waiting routines.

#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "bench/bench_components.h"
#include "engine/core/runtime.h"

namespace kv::bench {
namespace {

// Gives each object in the update benchmark a small, real OnUpdate to run. With a delta of 1/60 s
// the angle grows by 1.5 per frame, and it is never wrapped.
class Spinner : public Component {
    KV_COMPONENT(Spinner)
public:
    void OnUpdate() override { angle += 90.0f * Time::DeltaTime(); }
    float angle = 0;
};

void FrameUpdates(benchmark::State& state) {
    Log::SetStderrLevel(LogLevel::Warning);
    Runtime runtime;
    runtime.MakeCurrent();
    runtime.CreateScene("Bench");
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) runtime.CreateObject("Spinner").AddComponent<Spinner>();
    for (int i = 0; i < 3; ++i) runtime.Frame(1.0 / 60.0);  // starts, first passes
    AllocsPerFrame allocs(state);
    for (auto _ : allocs) runtime.Frame(1.0 / 60.0);
    // One item is one component's update, so 1000 spinners over 10 iterations report 10000 items,
    // and rates stay comparable between the two sizes.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(FrameUpdates)->Name("Frame/Updates")->Arg(1000)->Arg(10000);

void FrameRoutines(benchmark::State& state) {
    Runtime runtime;
    runtime.MakeCurrent();
    runtime.CreateScene("Bench");
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto& w = runtime.CreateObject("Waiter").AddComponent<Waiter>();
        // The argument runs from 0.05 (i = 0) to 0.099 (i = 49) and then repeats, so the routines
        // do not share one interval.
        w.StartRoutine(w.Loop(0.05 + 0.001 * (i % 50)));
    }
    // Sixty frames simulate one second, about ten times the longest interval of 0.099.
    for (int i = 0; i < 60; ++i) runtime.Frame(1.0 / 60.0);  // every frame size has been pooled
    AllocsPerFrame allocs(state);
    for (auto _ : allocs) runtime.Frame(1.0 / 60.0);
}
BENCHMARK(FrameRoutines)->Name("Frame/Routines")->Arg(1000);

}  // namespace
}  // namespace kv::bench
