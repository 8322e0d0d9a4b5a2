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

#include "bench/alloc_counter.h"
#include "bench/measure.h"
#include "engine/navigation/nav_agent.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/discarding_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "game/feedback/damage_shaker.h"
#include "engine/navigation/nav_surface.h"
#include "game/ai/enemy_state_machine.h"
#include "game/combat/rewards/enemy_kill_behaviour.h"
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

/// One player ship in the middle of a sea and the shared data tuned so nobody sinks; enemies are added by
/// each benchmark. Both sides fire at rate 2, so the battle holds its pace for the whole run.
struct Battle {
    /// `fleets`: how many players, each with its own fleet (see kFleetSpacing); the pool grows with them.
    explicit Battle(int fleets = 1) : db(GameCore::GameSession::DefaultAssetsFolder()) {
        Log::SetStderrLevel(LogLevel::Warning);
        RegisterEngineTypes();
        GameCore::RegisterGameTypes();
        GameCore::RegisterGameLayers(GameCore::GameSession::DefaultAssetsFolder());
        Random::Seed(1);
        runtime.MakeCurrent();
        runtime.CreateScene("Battle");

        db.Load<ShipCombatData>("data/combat/PlayerCombat.asset.json").SetFireRate(2);
        db.Load<ShipCombatData>("data/combat/EnemyCombat.asset.json").SetFireRate(2);
        db.Load<DamageableData>("data/combat/PlayerHealth.asset.json").SetMaxHealth(1'000'000'000);
        db.Load<DamageableData>("data/combat/EnemyHealth.asset.json").SetMaxHealth(1'000'000'000);
        db.Load<DataAssetEvents::GameEventVec3>("data/combat/CannonBallLanded.asset.json").AddListener([this](Vec3) {
            ++landed;
        });
        db.Load<GameEventShotArg>("data/combat/CannonBallHit.asset.json").AddListener([this](OnShotEventArg) {
            ++hits;
        });

        poolHolder = &runtime.CreateObject("CannonBallPool");
        auto& pool = poolHolder->AddComponent<CannonBallPool>();
        SetField(pool, "objectTemplate",
                 Ref<CannonBall>(db.LoadTemplate("templates/CannonBall.template.json").root->GetComponent<CannonBall>()));
        SetField(pool, "initialCount", 512 * fleets);

        player = &runtime.Spawn(*db.LoadTemplate("templates/PlayerShip.template.json").root, Vec3{}, Quat{});
        players.push_back(player);
        for (int f = 1; f < fleets; ++f) {
            players.push_back(&runtime.Spawn(*db.LoadTemplate("templates/PlayerShip.template.json").root,
                                             FleetCenter(f), Quat{}));
        }
    }
    ~Battle() { runtime.Shutdown(); }

    /// Two rings inside the player's range, each ship broadside to the player; ship i belongs to fleet
    /// i / kEnemies.
    SceneObject& SpawnEnemy(int i) {
        const int k = i % kEnemies;
        const float radius = k % 2 == 0 ? 9.0f : 11.0f;
        const float heading = 360.0f * static_cast<float>(k) / kEnemies;
        const Vec3 at = FleetCenter(i / kEnemies) + Quat::Euler(0, heading, 0) * Vec3{0, 0, radius};
        return runtime.Spawn(*db.LoadTemplate("templates/EnemyShip.template.json").root, at,
                             Quat::Euler(0, heading + 90, 0));
    }

    /// Fleets in a line along z (the players' ships are held within a band of x), far enough apart that
    /// none sees another's ships.
    static Vec3 FleetCenter(int fleet) { return {0, 0, static_cast<float>(fleet) * kFleetSpacing}; }

    /// Warms up until every pool is filled and every list has its size, then times one frame per iteration.
    void Measure(benchmark::State& state, int warmUpFrames = 600) {
        const double frame = 1.0 / 60.0;
        for (int i = 0, n = WarmUpFrames(warmUpFrames); i < n; ++i) runtime.Frame(frame);
        CountFramesIfAsked([&] { runtime.Frame(frame); });

        std::vector<double> micros;
        micros.reserve(static_cast<size_t>(state.max_iterations));
        const int landedBefore = landed, hitsBefore = hits;
        {
            AllocsPerFrame allocs(state);
            for (auto _ : allocs) {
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
        for (size_t i = 0; i < poolHolder->ChildCount(); ++i) {
            flying += poolHolder->Child(i).GetComponent<CannonBall>()->InFlight() ? 1 : 0;
        }
        state.counters["balls_in_flight"] = flying;
    }

    static constexpr int kEnemies = 100;
    static constexpr float kFleetSpacing = 60;
    AssetDatabase db;
    Runtime runtime;
    SceneObject* poolHolder = nullptr;
    SceneObject* player = nullptr;
    std::vector<SceneObject*> players;  // one a fleet, `player` first
    int landed = 0;
    int hits = 0;
};

void CombatShips100(benchmark::State& state) {
    Battle battle;
    auto& enemyCombat = battle.db.Load<ShipCombatData>("data/combat/EnemyCombat.asset.json");
    for (int i = 0; i < Battle::kEnemies; ++i) {
        SceneObject& enemy = battle.SpawnEnemy(i);
        // Only the guns are measured here: the ship's own brain, levels and sinking go before they start.
        for (Component* part : std::vector<Component*>{enemy.GetComponent<GameCore::States::EnemyStateMachine>(),
                                                       enemy.GetComponent<GameCore::LevelSystem::UpgradableShip>(),
                                                       enemy.GetComponent<GameCore::LevelSystem::ExperienceUser>(),
                                                       enemy.GetComponent<NavAgent>(),
                                                       enemy.GetComponent<EnemyKillBehaviour>()}) {
            if (part) battle.runtime.DestroyNow(*part);
        }
        auto& gunner = enemy.AddComponent<BenchGunner>();
        std::vector<Ref<Cannon>> cannons;
        for (Cannon* c : enemy.GetComponentsInChildren<Cannon>()) cannons.emplace_back(c);
        SetField(gunner.controller, "cannons", std::move(cannons));
        gunner.controller.SetCombatData(&enemyCombat);
        gunner.target = battle.player->GetComponent<PlayerHealth>();
    }
    battle.Measure(state);
}
BENCHMARK(CombatShips100)->Name("Combat/Ships100")->Unit(benchmark::kMicrosecond);

// The same battle fought by the enemies' own brains: each one stays put (no patrol route) on a baked sea,
// sees the player in range and turns to combat, with its levels and agent running. `fleets` copies of it
// side by side give the ship count: the cost per ship should not grow with it.
/// The feedback parts the ship templates carry (bars, cones, shakes), for the runs that measure without them.
void StripEffects(Runtime& runtime, SceneObject& ship) {
    for (const char* part : {"HealthBar", "ConeLeft", "ConeRight"}) {
        if (SceneObject* child = ship.FindChild(part)) runtime.DestroyNow(*child);
    }
    for (auto* shaker : ship.GetComponentsInChildren<GameCore::FX::DamageShaker>(true)) runtime.DestroyNow(*shaker);
}

/// The level's feedback over the battle: damage numbers, explosions and haptics from the shipped feedback
/// object, the interface's experience bar and edge markers, and a camera for them to project with.
void AddEffects(Battle& battle) {
    SceneObject& camera = battle.runtime.CreateObject("Camera");
    camera.Place().SetPosition({0, 21, -15});
    camera.Place().SetRotation(Quat::Euler(55, 0, 0));
    camera.AddComponent<Camera>();
    battle.runtime.Spawn(*battle.db.LoadTemplate("templates/feedback/Feedback.template.json").root);
    SceneObject& canvas = battle.runtime.CreateObject("Interface");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<UiRect>();
    const SceneObject* hud = battle.db.LoadTemplate("templates/LevelInterface.template.json").root->FindChild("Hud");
    if (!hud) throw std::logic_error("the level interface has no Hud");
    battle.runtime.Spawn(*hud, &canvas.Place(), true);
}

void FightWithAI(benchmark::State& state, int fleets, float cellSize, bool effects = false, bool drawn = false) {
    Battle battle(fleets);
    DiscardingRenderer discarding;
    if (drawn) battle.runtime.GetService<RenderSystem>().SetRenderer(&discarding);
    if (effects) AddEffects(battle);
    else {
        for (SceneObject* p : battle.players) StripEffects(battle.runtime, *p);
    }
    // The enemies take their numbers from their level's files; the range covers the outer ring.
    for (int level = 1; level <= 5; ++level) {
        const std::string n = std::to_string(level);
        battle.db.Load<DamageableData>("data/progression/enemy/EnemyHealthLevel" + n + ".asset.json")
            .SetMaxHealth(1'000'000'000);
        auto& combat = battle.db.Load<ShipCombatData>("data/progression/enemy/EnemyCombatLevel" + n + ".asset.json");
        combat.SetFireRate(2);
        SetField(combat, "range", 13.0f);
    }
    SceneObject& seaObject = battle.runtime.CreateObject("Sea");
    NavSurface& sea = seaObject.AddComponent<NavSurface>();
    const float length = Battle::kFleetSpacing * static_cast<float>(fleets - 1);
    sea.size = {80, 80 + length};
    seaObject.Place().SetPosition({0, 0, length / 2});
    sea.cellSize = cellSize;
    sea.BakeNow();

    std::vector<GameCore::States::EnemyStateMachine*> brains;
    for (int i = 0; i < Battle::kEnemies * fleets; ++i) {
        SceneObject& enemy = battle.SpawnEnemy(i);
        // Sinking stays out: with these hit points it would only wait.
        if (Component* kill = enemy.GetComponent<EnemyKillBehaviour>()) battle.runtime.DestroyNow(*kill);
        if (!effects) StripEffects(battle.runtime, enemy);
        brains.push_back(enemy.GetComponent<GameCore::States::EnemyStateMachine>());
    }
    // With effects, the tween, text and particle lists reach their largest sizes only after a while of
    // random hits and crits: a longer warm-up lets them, so the measured frames show the steady state.
    battle.Measure(state, effects ? 6000 : 600);
    int fighting = 0;
    for (auto* brain : brains) {
        fighting += brain->CurrentState() && brain->CurrentState() == brain->GetCombatState() ? 1 : 0;
    }
    state.counters["in_combat"] = fighting;
    state.counters["us_per_ship"] = benchmark::Counter(static_cast<double>(Battle::kEnemies * fleets),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    if (drawn) battle.runtime.GetService<RenderSystem>().SetRenderer(nullptr);
}

void CombatShips100WithAI(benchmark::State& state) { FightWithAI(state, 1, NavSurface().cellSize); }
BENCHMARK(CombatShips100WithAI)->Name("Combat/Ships100WithAI")->Unit(benchmark::kMicrosecond);

// The same fight with everything the player sees: a damage number for every hit, an explosion for every
// landing, health bars and sailing view cones on every ship, the edge markers and the experience bar.
void CombatShips100WithAIAndEffects(benchmark::State& state) { FightWithAI(state, 1, NavSurface().cellSize, true); }
BENCHMARK(CombatShips100WithAIAndEffects)->Name("Combat/Ships100WithAIAndEffects")->Unit(benchmark::kMicrosecond);

// Both again as a phone runs them, every frame taken by a renderer (which draws nothing): the effects'
// cost when they are seen.
void CombatShips100WithAIDrawn(benchmark::State& state) {
    FightWithAI(state, 1, NavSurface().cellSize, false, true);
}
BENCHMARK(CombatShips100WithAIDrawn)->Name("Combat/Ships100WithAI/Drawn")->Unit(benchmark::kMicrosecond);
void CombatShips100WithAIAndEffectsDrawn(benchmark::State& state) {
    FightWithAI(state, 1, NavSurface().cellSize, true, true);
}
BENCHMARK(CombatShips100WithAIAndEffectsDrawn)
    ->Name("Combat/Ships100WithAIAndEffects/Drawn")
    ->Unit(benchmark::kMicrosecond);

// The ship count as the argument, a multiple of 100. A coarser bake keeps the set-up of the big seas short;
// the ships have no paths, so the frame does not depend on it.
void CombatShipsWithAI(benchmark::State& state) {
    FightWithAI(state, static_cast<int>(state.range(0)) / Battle::kEnemies, 1.0f);
}
BENCHMARK(CombatShipsWithAI)->Name("Combat/ShipsWithAI")->Arg(100)->Arg(200)->Arg(400)->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv::bench
