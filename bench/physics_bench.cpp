// Physics queries on a synced world and the per-frame transform sync, for colliders spread over a
// 1000 x 1000 area of water.

#include <array>
#include <functional>
#include <random>

#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "engine/core/runtime.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"

namespace kv::bench {
namespace {

// Runs a body inside one frame's update: queries there meet a world synced once per phase, as the game's do.
class InUpdate : public Component {
    KV_COMPONENT(InUpdate)
public:
    std::function<void()> body;
    void OnUpdate() override {
        if (!body) return;
        Physics::SyncTransforms();  // the phase's one sync, kept out of the measured loop
        body();
        body = nullptr;
    }
};

struct Field {
    explicit Field(int n) {
        Log::SetStderrLevel(LogLevel::Warning);
        runtime.MakeCurrent();
        runtime.CreateScene("Bench");
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> where(0, 1000), turn(0, 360);
        for (int i = 0; i < n; ++i) {
            SceneObject& o = runtime.CreateObject("C");
            o.Place().SetPosition({where(rng), 0, where(rng)});
            o.Place().SetEulerAngles({0, turn(rng), 0});
            switch (i % 3) {
                case 0: o.AddComponent<SphereCollider>().SetRadius(1); break;
                case 1: o.AddComponent<BoxCollider>().SetSize({2, 2, 4}); break;
                default: o.AddComponent<CapsuleCollider>(); break;
            }
            objects.push_back(&o);
        }
        for (auto& p : points) p = {where(rng), 0, where(rng)};
        for (auto& d : directions) {
            const float a = turn(rng) * Mathf::Deg2Rad;
            d = {std::sin(a), 0, std::cos(a)};
        }
        runner = &runtime.CreateObject("Runner").AddComponent<InUpdate>();
        runtime.Frame(1.0 / 60.0);  // starts the runner
    }
    void RunInUpdate(std::function<void()> body) {
        runner->body = std::move(body);
        runtime.Frame(1.0 / 60.0);
    }

    Runtime runtime;
    std::vector<SceneObject*> objects;
    std::array<Vec3, 1024> points{};
    std::array<Vec3, 1024> directions{};
    InUpdate* runner = nullptr;
};

void OverlapSphere(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)));
    field.RunInUpdate([&] {
        std::array<Collider*, 32> buffer{};
        size_t i = 0;
        int64_t hits = 0;
        const uint64_t allocs = AllocationCount();
        for (auto _ : state) {
            hits += Physics::OverlapSphere(field.points[i++ & 1023], 10.0f, buffer);
            benchmark::DoNotOptimize(buffer.data());
        }
        const auto n = static_cast<double>(state.iterations());
        state.counters["hits_per_query"] = static_cast<double>(hits) / n;
        state.counters["allocs_per_query"] = static_cast<double>(AllocationCount() - allocs) / n;
    });
}
BENCHMARK(OverlapSphere)->Name("Physics/OverlapSphere")->Arg(100)->Arg(1000)->Arg(10000);

void Raycast(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)));
    field.RunInUpdate([&] {
        size_t i = 0;
        int64_t hits = 0;
        RaycastHit hit;
        for (auto _ : state) {
            const size_t k = i++ & 1023;
            hits += Physics::Raycast(field.points[k], field.directions[k], 20.0f, LayerBits::All(), hit) ? 1 : 0;
            benchmark::DoNotOptimize(hit);
        }
        state.counters["hit_fraction"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    });
}
BENCHMARK(Raycast)->Name("Physics/Raycast")->Arg(100)->Arg(1000)->Arg(10000);

// The sync that the first query of a frame phase pays, when every collider has moved since the last.
void Sync(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)));
    PhysicsWorld& world = Runtime::Current().GetService<PhysicsWorld>();
    float step = 0.05f;
    for (auto _ : state) {
        state.PauseTiming();
        for (SceneObject* o : field.objects) o->Place().Translate({step, 0, 0});
        step = -step;
        state.ResumeTiming();
        world.SyncTransforms();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Sync)->Name("Physics/Sync")->Arg(100)->Arg(1000)->Arg(10000);

// The same when nothing has moved: one placement read and comparison per collider.
void SyncStill(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)));
    PhysicsWorld& world = Runtime::Current().GetService<PhysicsWorld>();
    for (auto _ : state) world.SyncTransforms();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SyncStill)->Name("Physics/SyncStill")->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace kv::bench
