// Frame cost of a large sea battle: one player and 100 enemy ships from the shipped templates, every ship's
// two cannons firing pooled balls at fire rate 2. Once the pools are filled a frame should not touch the heap.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "alloc_counter.h"
#include "engine/navigation/nav_agent.h"
#include "game/ai/enemy_state_machine.h"
#include "game/combat/enemy_kill_behaviour.h"
#include "game/progression/experience_user.h"
#include "game/progression/upgradable_ship.h"
#include "game/register_types.h"
#include "engine/assets/asset_database.h"
#include "engine/core/runtime.h"
#include "engine/core/schema.h"
#include "engine/engine_types.h"
#include "engine/math/random.h"
#include "engine/tween/tween_service.h"
#include "game/combat/cannon.h"
#include "game/combat/cannon_ball_pool.h"
#include "game/combat/combat_controller.h"
#include "game/combat/player_health.h"
#include "game/combat/register.h"
#include "game/game_session.h"
#include "game/libraries/events/game_event_shot_arg.h"
#include "game/libraries/events/game_event_vec3.h"
#include "game/libraries/register.h"

namespace kv::bench {
namespace {

using GameCore::Combat::Cannon;
using GameCore::Combat::CannonBall;
using GameCore::Combat::CombatController;
using GameCore::Pools::CannonBallPool;

/// Sets an authored field through the type's schema, as a data file would.
template <class T, class V>
void SetField(T& owner, const char* name, V value) {
    const FieldInfo* f = SchemaOf<T>().Find(name);
    if (!f || *f->type != typeid(V)) throw std::logic_error(std::string("no field ") + name + " of that type");
    *static_cast<V*>(f->address(*f, &owner)) = std::move(value);
}

/// Stands in for an enemy's combat state: attacks the player every frame through its own controller.
class BenchGunner : public Component {
    KV_COMPONENT(BenchGunner)
public:
    CombatController controller;
    Ref<PlayerHealth> target;
    void OnUpdate() override {
        if (PlayerHealth* t = target.Get()) controller.Attack(*t);
    }
};

double Percentile(std::vector<double> sorted, double q) {
    if (sorted.empty()) return 0;
    const size_t i = std::min(sorted.size() - 1, static_cast<size_t>(std::ceil(q * static_cast<double>(sorted.size())) - 1));
    return sorted[i];
}

void CombatShips100(benchmark::State& state) {
    Log::SetStderrLevel(LogLevel::Warning);
    RegisterEngineTypes();
    GameCore::RegisterGameTypes();
    Random::Seed(1);
    AssetDatabase db(GameCore::GameSession::DefaultAssetsFolder());
    Runtime runtime;
    runtime.MakeCurrent();
    runtime.CreateScene("Battle");

    // Both sides fire at rate 2 and nobody sinks, so the battle holds its pace for the whole run.
    auto& playerCombat = db.Load<ShipCombatData>("data/combat/PlayerCombat.asset.json");
    auto& enemyCombat = db.Load<ShipCombatData>("data/combat/EnemyCombat.asset.json");
    playerCombat.SetFireRate(2);
    enemyCombat.SetFireRate(2);
    db.Load<DamageableData>("data/combat/PlayerHealth.asset.json").SetMaxHealth(1'000'000'000);
    db.Load<DamageableData>("data/combat/EnemyHealth.asset.json").SetMaxHealth(1'000'000'000);
    int landed = 0, hits = 0;
    db.Load<DataAssetEvents::GameEventVec3>("data/combat/CannonBallLanded.asset.json").AddListener([&landed](Vec3) {
        ++landed;
    });
    db.Load<GameEventShotArg>("data/combat/CannonBallHit.asset.json").AddListener([&hits](OnShotEventArg) { ++hits; });

    SceneObject& poolHolder = runtime.CreateObject("CannonBallPool");
    auto& pool = poolHolder.AddComponent<CannonBallPool>();
    SetField(pool, "objectTemplate",
             Ref<CannonBall>(db.LoadTemplate("templates/CannonBall.template.json").root->GetComponent<CannonBall>()));
    SetField(pool, "initialCount", 512);

    SceneObject& player = runtime.Spawn(*db.LoadTemplate("templates/PlayerShip.template.json").root, Vec3{}, Quat{});
    const SceneObject& enemyTemplate = *db.LoadTemplate("templates/EnemyShip.template.json").root;
    const int enemies = 100;
    for (int i = 0; i < enemies; ++i) {
        // Two rings inside the player's range, each ship broadside to the player.
        const float radius = i % 2 == 0 ? 9.0f : 11.0f;
        const float heading = 360.0f * static_cast<float>(i) / enemies;
        const Vec3 at = Quat::Euler(0, heading, 0) * Vec3{0, 0, radius};
        SceneObject& enemy = runtime.Spawn(enemyTemplate, at, Quat::Euler(0, heading + 90, 0));
        // Only the guns are measured here: the ship's own brain, levels and sinking go before they start.
        for (Component* part : std::vector<Component*>{enemy.GetComponent<GameCore::States::EnemyStateMachine>(),
                                                       enemy.GetComponent<GameCore::LevelSystem::UpgradableShip>(),
                                                       enemy.GetComponent<GameCore::LevelSystem::ExperienceUser>(),
                                                       enemy.GetComponent<NavAgent>(),
                                                       enemy.GetComponent<EnemyKillBehaviour>()}) {
            if (part) runtime.DestroyNow(*part);
        }
        auto& gunner = enemy.AddComponent<BenchGunner>();
        std::vector<Ref<Cannon>> cannons;
        for (Cannon* c : enemy.GetComponentsInChildren<Cannon>()) cannons.emplace_back(c);
        SetField(gunner.controller, "cannons", std::move(cannons));
        gunner.controller.SetCombatData(&enemyCombat);
        gunner.target = player.GetComponent<PlayerHealth>();
    }

    // Long enough for every pool to fill and every list to reach its size.
    const double frame = 1.0 / 60.0;
    for (int i = 0; i < 600; ++i) runtime.Frame(frame);

    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(state.max_iterations));
    const int landedBefore = landed, hitsBefore = hits;
    {
        AllocsPerFrame allocs(state);
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            runtime.Frame(frame);
            const auto end = std::chrono::steady_clock::now();
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["frame_median_us"] = Percentile(micros, 0.5);
    state.counters["frame_p99_us"] = Percentile(micros, 0.99);
    const double seconds = static_cast<double>(state.iterations()) * frame;
    state.counters["balls_landed_per_s"] = static_cast<double>(landed - landedBefore) / seconds;
    state.counters["hits_per_s"] = static_cast<double>(hits - hitsBefore) / seconds;
    state.counters["tweens"] = static_cast<double>(runtime.GetService<TweenService>().ActiveCount());
    int flying = 0;
    for (size_t i = 0; i < poolHolder.ChildCount(); ++i) {
        flying += poolHolder.Child(i).GetComponent<CannonBall>()->InFlight() ? 1 : 0;
    }
    state.counters["balls_in_flight"] = flying;
    runtime.Shutdown();
}
BENCHMARK(CombatShips100)->Name("Combat/Ships100")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv::bench
