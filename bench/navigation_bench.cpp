// Navigation: baking a level-sized surface (the loader thread's work), path queries on it, and frames
// of a crowd of patrolling ships; then the same bake and a query on the authored levels.

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "engine/assets/asset_database.h"
#include "engine/engine_types.h"
#include "engine/core/runtime.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_surface.h"
#include "engine/navigation/navigation_baker.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/sphere_collider.h"
#include "game/game_session.h"
#include "game/register_types.h"

namespace kv::bench {
namespace {

// A 100 x 100 sea with two islands, two rocks and a reef, as a level lays them out.
void AddObstacles(SceneObject& parent, bool detached) {
    // How `dims` is read depends on `kind`: a box takes it as its size, a ball uses only x as the
    // radius, and a capsule uses x as the radius and y as the height.
    struct Rock {
        Vec3 at;
        float heading;
        int kind;  // 0 box, 1 ball, 2 capsule
        Vec3 dims;
    };
    const Rock rocks[] = {{{-20, 0, 15}, 20, 0, {12, 3, 8}}, {{18, 0, -12}, -35, 0, {10, 3, 14}},
                          {{25, 0, 25}, 0, 1, {4, 0, 0}}, {{-25, 0, -25}, 0, 1, {3, 0, 0}},
                          {{0, 0, 0}, 60, 2, {2, 16, 0}}};
    // The comma expression registers the layers once per process, on the first call, however many
    // benchmarks build obstacles. It has to come before the NameToLayer lookup below.
    static const bool named = (GameCore::RegisterGameLayers(GameCore::GameSession::DefaultAssetsFolder()), true);
    (void)named;
    const int obstacle = Layers::NameToLayer("Obstacle");
    for (const Rock& r : rocks) {
        SceneObject* o = nullptr;
        // Moving the unique_ptr hands over ownership but leaves the object where it is, so `o`
        // stays valid after the adoption and both branches share the set-up below.
        if (detached) {
            auto child = SceneObject::CreateDetached("Rock");
            o = child.get();
            Runtime::AdoptDetached(parent, std::move(child));
        } else {
            o = &parent.CreateChild("Rock");
        }
        o->SetLayer(obstacle);
        o->Place().SetLocalPosition(r.at);
        // Only the capsule is pitched by 90 degrees; the box and the balls just turn by their
        // heading.
        o->Place().SetLocalEulerAngles({r.kind == 2 ? 90.0f : 0.0f, r.heading, 0});
        switch (r.kind) {
            case 0: o->AddComponent<BoxCollider>().SetSize(r.dims); break;
            case 1: o->AddComponent<SphereCollider>().SetRadius(r.dims.x); break;
            default: {
                auto& c = o->AddComponent<CapsuleCollider>();
                c.SetRadius(r.dims.x);
                c.SetHeight(r.dims.y);
            }
        }
    }
}

void Bake(benchmark::State& state) {
    Log::SetStderrLevel(LogLevel::Warning);
    // Detached, as the loader thread sees a scene's objects before activation.
    auto root = SceneObject::CreateDetached("Level");
    AddObstacles(*root, true);
    NavSurface& surface = root->AddComponent<NavSurface>();
    surface.size = {100, 100};
    // These are plain pointers; `root` keeps the ownership and has to outlive the loop.
    const std::vector<SceneObject*> roots{root.get()};
    // Each pass bakes the same unchanged surface again, so the passes measure equal work.
    for (auto _ : state) {
        NavigationBaker::BakeSurfaces(roots);
        benchmark::DoNotOptimize(surface.Mesh());
    }
    // Read once after the loop, from the last bake, so it adds nothing to the measured time.
    state.counters["polygons"] = surface.Mesh()->PolygonCount();
}
BENCHMARK(Bake)->Name("Nav/Bake/100x100")->Unit(benchmark::kMillisecond);

// A live counterpart of the detached level in Bake: the same obstacles in a running scene, baked
// once in the constructor. The size is set before BakeNow because the bake works from it. `world`
// points to a service of `runtime`, so it is valid only as long as this object lives.
struct Sea {
    Sea() {
        Log::SetStderrLevel(LogLevel::Warning);
        runtime.MakeCurrent();
        runtime.CreateScene("Bench");
        SceneObject& level = runtime.CreateObject("Level");
        AddObstacles(level, false);
        NavSurface& surface = level.AddComponent<NavSurface>();
        surface.size = {100, 100};
        surface.BakeNow();
        world = &runtime.GetService<NavigationWorld>();
    }
    Runtime runtime;
    NavigationWorld* world = nullptr;
};

// The range leaves 4 units to the border of a 100 x 100 square centred on the origin. Nothing
// keeps a point out of an obstacle. Braces evaluate from left to right, so x is drawn before z and
// a given seed yields the same points on each run.
Vec3 RandomPoint(std::mt19937& rng) {
    std::uniform_real_distribution<float> where(-46, 46);
    return {where(rng), 0, where(rng)};
}

void PathQuery(benchmark::State& state) {
    Sea sea;
    // The fixed seed gives each run the same 64 trips, drawn before the timing starts.
    std::mt19937 rng(11);
    std::vector<std::pair<Vec3, Vec3>> trips(64);
    for (auto& t : trips) t = {RandomPoint(rng), RandomPoint(rng)};
    std::vector<Vec3> corners;
    // Room for 64 corners up front, so that `corners` need not grow inside the timed loop for
    // paths up to that length.
    corners.reserve(64);
    size_t i = 0, legs = 0;
    for (auto _ : state) {
        const auto& t = trips[i++ % trips.size()];
        benchmark::DoNotOptimize(sea.world->CalculatePath(t.first, t.second, corners));
        legs += corners.size();
    }
    // Average number of corners per query. A change here between runs means that the paths
    // themselves differ, not just the time to find them.
    state.counters["corners"] = static_cast<double>(legs) / static_cast<double>(state.iterations());
}
BENCHMARK(PathQuery)->Name("Nav/PathQuery")->Unit(benchmark::kMicrosecond);

/// The detached roots of an authored scene, as the loader thread has them before the bake.
struct AuthoredScene {
    // The engine types, game types and layers are registered before BuildScene, which looks up
    // what the file names. The constructor throws when the scene has no surface, so users may call
    // surfaces.front() without a check.
    explicit AuthoredScene(const std::string& name) : db(GameCore::GameSession::DefaultAssetsFolder()) {
        Log::SetStderrLevel(LogLevel::Warning);
        RegisterEngineTypes();
        GameCore::RegisterGameTypes();
        GameCore::RegisterGameLayers(GameCore::GameSession::DefaultAssetsFolder());
        owned = db.BuildScene("scenes/" + name + ".scene.json");
        for (const auto& r : owned) {
            roots.push_back(r.get());
            for (NavSurface* s : r->GetComponentsInChildren<NavSurface>(true)) surfaces.push_back(s);
        }
        if (surfaces.empty()) throw std::runtime_error(name + " has no NavSurface");
    }
    // Members are destroyed in reverse order, so the objects in `owned` go before the database
    // they were built from. `roots` and `surfaces` only point into `owned`.
    AssetDatabase db;
    std::vector<std::unique_ptr<SceneObject>> owned;
    std::vector<SceneObject*> roots;
    std::vector<NavSurface*> surfaces;
};

// The time covers the surfaces under all the roots, while the polygon count is that of the first
// surface alone.
void BakeLevel(benchmark::State& state, const std::string& name) {
    AuthoredScene scene(name);
    for (auto _ : state) {
        NavigationBaker::BakeSurfaces(scene.roots);
        benchmark::DoNotOptimize(scene.surfaces.front()->Mesh());
    }
    state.counters["polygons"] = scene.surfaces.front()->Mesh()->PolygonCount();
}
// Runs during static initialisation, so the benchmarks are registered before main starts. The
// lambda captures its own copy of the name, as it is called long after this loop has ended.
[[maybe_unused]] const bool kLevelBakesRegistered = [] {
    for (const char* name : {"Tutorial1", "Tutorial2", "Level01", "Level02", "Level03"}) {
        const std::string scene = name;
        benchmark::RegisterBenchmark(("Navigation/Bake/" + scene).c_str(),
                                     [scene](benchmark::State& s) { BakeLevel(s, scene); })
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

// Across Level03 and back: the diagonal runs into Island A, the middle line into Island C.
void LevelPath(benchmark::State& state) {
    // The level is baked detached, and only its first surface's mesh goes into a fresh runtime, so
    // the level's own objects are not part of the running scene. `scene` is declared before
    // `runtime` and therefore outlives it.
    AuthoredScene scene("Level03");
    NavigationBaker::BakeSurfaces(scene.roots);
    Runtime runtime;
    runtime.MakeCurrent();
    runtime.CreateScene("Bench");
    runtime.CreateObject("Sea").AddComponent<NavSurface>().SetMesh(scene.surfaces.front()->Mesh());
    NavigationWorld& world = runtime.GetService<NavigationWorld>();
    const std::pair<Vec3, Vec3> trips[] = {{{-65, 0, -65}, {65, 0, 65}}, {{0, 0, 65}, {0, 0, -65}}};
    std::vector<Vec3> corners;
    corners.reserve(64);
    size_t i = 0, legs = 0;
    for (auto _ : state) {
        // Even passes take the diagonal and odd ones the middle line, so the time and the corner
        // count are averages over the two trips.
        const auto& t = trips[i++ % 2];
        if (!world.CalculatePath(t.first, t.second, corners)) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("no path across Level03");
            break;
        }
        legs += corners.size();
    }
    state.counters["corners"] = static_cast<double>(legs) / static_cast<double>(state.iterations());
}
BENCHMARK(LevelPath)->Name("Navigation/Path")->Unit(benchmark::kMicrosecond);

// Sails to random points, asking for the next one in a physics step, as the enemies' patrol does.
class Patrol : public Component {
    KV_COMPONENT(Patrol)
public:
    // Has to be set before the first physics step, which uses it without a null check; Crowd does
    // so right after adding the component.
    NavAgent* agent = nullptr;
    std::mt19937 rng{0};
    void OnPhysicsStep() override {
        // The pending check comes first, so a ship still waiting for a path is not given another
        // destination. Otherwise a new one is chosen once less than 0.5 remains.
        if (!agent->pathPending() && agent->remainingDistance() < 0.5f) agent->SetDestination(RandomPoint(rng));
    }
};

void Crowd(benchmark::State& state, int ships) {
    Sea sea;
    std::mt19937 rng(5);
    for (int i = 0; i < ships; ++i) {
        SceneObject& ship = sea.runtime.CreateObject("Ship");
        ship.Place().SetPosition(RandomPoint(rng));
        Patrol& patrol = ship.AddComponent<Patrol>();
        patrol.agent = &ship.AddComponent<NavAgent>();
        patrol.agent->speed = 5;
        // Each ship draws from a generator seeded with its index, so its sequence of destinations
        // does not depend on the order in which the ships are stepped.
        patrol.rng.seed(static_cast<unsigned>(i));
    }
    // 120 frames simulate two seconds of sailing before the count begins.
    for (int i = 0; i < 120; ++i) sea.runtime.Frame(1.0 / 60.0);  // under way, every buffer grown
    AllocsPerFrame allocs(state);
    for (auto _ : allocs) sea.runtime.Frame(1.0 / 60.0);
}
// Registers Nav/Crowd/20Agents and Nav/Crowd/100Agents during static initialisation; `ships` is
// captured by value because the loop variable is gone when the benchmark runs.
[[maybe_unused]] const bool kCrowdsRegistered = [] {
    for (int ships : {20, 100}) {
        const std::string name = "Nav/Crowd/" + std::to_string(ships) + "Agents";
        benchmark::RegisterBenchmark(name.c_str(), [ships](benchmark::State& s) { Crowd(s, ships); })
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
}  // namespace kv::bench
