// Frame cost of waiting routines together with running tweens; a running game should not touch the heap.

#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "bench/bench_components.h"
#include "engine/core/runtime.h"
#include "engine/tween/tween_service.h"

namespace kv::bench {
namespace {

void FrameRoutinesAndTweens(benchmark::State& state) {
    Log::SetStderrLevel(LogLevel::Warning);
    Runtime runtime;
    runtime.MakeCurrent();
    runtime.CreateScene("Bench");
    const int n = 1000;
    for (int i = 0; i < n; ++i) {
        SceneObject& o = runtime.CreateObject("Waiter");
        auto& b = o.AddComponent<Waiter>();
        b.StartRoutine(b.Loop(0.05 + 0.001 * (i % 50)));
        // Half placement tweens, half through a getter and a setter; looping forever so they keep running.
        if (i % 2 == 0) {
            Tweens::LocalMove(o.Place(), Vec3{0, 1, 0}, 0.5f + 0.01f * static_cast<float>(i % 30))
                .SetLoops(-1, LoopType::Yoyo);
        } else {
            Tweens::To([&b] { return b.height; }, [&b](float v) { b.height = v; }, 1.0f, 0.75f, &b)
                .SetEase(Ease::InOutSine)
                .SetLoops(-1, LoopType::Restart);
        }
    }
    for (int i = 0; i < 60; ++i) runtime.Frame(1.0 / 60.0);  // every routine frame size has been pooled
    state.counters["tweens"] = static_cast<double>(runtime.GetService<TweenService>().ActiveCount());
    {
        AllocsPerFrame allocs(state);
        for (auto _ : allocs) runtime.Frame(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * 2 * n);  // outside the count: the report itself allocates
}
BENCHMARK(FrameRoutinesAndTweens)->Name("Frame/RoutinesAndTweens");

}  // namespace
}  // namespace kv::bench
