// A whole fight with a fixed seed, written down line by line: who aims at whom, every state change, every
// hit with its damage (the crit rolls follow the order of the attacks) and the end. Speed work on the
// searches, the physics queries and the crowd must leave this record exactly as it is.
//
// The record lives beside this file. Only a deliberate change of the game's behaviour may rewrite it: run
// the test with KORVESSA_WRITE_FIGHT_RECORD=1 and review the difference before committing it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/engine_types.h"
#include "engine/physics/layers.h"
#include "engine/math/random.h"
#include "game/ai/combat_state.h"
#include "game/ai/enemy_health.h"
#include "game/ai/enemy_state_machine.h"
#include "game/ai/register.h"
#include "game/combat/cannon.h"
#include "game/combat/player_health.h"
#include "game/combat/register.h"
#include "game/game_flow/game_manager.h"
#include "game/libraries/register.h"
#include "tests/support/temp_assets.h"
#include "tests/support/test_world.h"

namespace GameCore {
namespace {

using States::EnemyStateMachine;

// Plays one minute of a nine-ship fight at a fixed step and seed, and compares the resulting lines
// with a stored text file found through this source file's path. FightRecord writes its own assets
// to a temporary folder, builds the scene from them and sends the player round with Sailor. Hits
// are noted by callbacks while the world steps; states, aims and sinkings are polled after each
// step, so within a frame the hits come first. The test either rewrites the stored file or stops
// at the first line that differs.
const std::filesystem::path kRecord = std::filesystem::path(__FILE__).parent_path() / "fight_record.txt";

/// Sails the player's ship round a fixed loop of points at a steady speed, waiting a while at each, so
/// enemies come into range, fight, hit and fall behind in turn.
class Sailor : public kv::Component {
    KV_COMPONENT(Sailor)
public:
    std::vector<kv::Vec3> points;
    float speed = 5;
    double wait = 3;
    void OnUpdate() override {
        // Without points there is nothing to index, and the modulo below would divide by zero.
        if (points.empty()) return;
        // The wait also applies before the first move. The player is placed on the first point, so
        // it waits 3 seconds, finds itself already there, and waits another 3 before it sails for
        // the second.
        if (waited < wait) {
            waited += kv::Time::DeltaTime();
            return;
        }
        const kv::Vec3 here = Place().Position();
        const kv::Vec3 to = points[next] - here;
        const float step = speed * static_cast<float>(kv::Time::DeltaTime());
        // Snapping to the point once it is within one step (5 / 60, about 0.08 units) prevents
        // overshooting, and keeps a zero-length vector away from Normalized.
        if (to.Length() <= step) {
            Place().SetPosition(points[next]);
            next = (next + 1) % points.size();
            waited = 0;
        } else {
            Place().SetPosition(here + to.Normalized() * step);
        }
    }

private:
    size_t next = 0;
    double waited = 0;
};

// What is watched of one ship. The pointers are not owned; the objects live in the scene. The two
// strings hold what was last written to the record, so that only changes are noted, and "-"
// differs from every state name, so the first state seen is always written.
struct Ship {
    kv::SceneObject* object;
    Combat::Health* health;
    EnemyStateMachine* machine;  // null for the player
    std::vector<Combat::Cannon*> cannons;
    std::string state = "-";
    std::string aim = "-";
    bool dead = false;
};

class FightRecord {
public:
    FightRecord() : db(folder.Path()) {
        db.MakeCurrent();
        kv::Layers::LoadDefaults();
        kv::RegisterEngineTypes();
        RegisterLibraryTypes();
        RegisterCombatTypes();
        RegisterAiTypes();
        // Cleared here and again in the destructor, so the fight neither inherits the manager's
        // state from an earlier test nor leaves its own behind.
        GameManager::ResetForTests();
        // Seeded before the scene is attached, so draws made while the objects start up come from
        // the fixed sequence too.
        kv::Random::Seed(16);
        WriteData();
        w.runtime.AttachRoots(*w.scene, db.BuildScene("scenes/Fight.scene.json"));
        // The order matters: index 0 must be the player, who gets the Sailor below, and ships are
        // observed and listed at the end in this order, so changing it changes the record.
        for (const char* name : {"Player", "E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8"}) {
            kv::SceneObject* o = w.scene->FindRoot(name);
            Ship s{o, o->GetComponent<Combat::Health>(), o->GetComponent<EnemyStateMachine>(),
                   o->GetComponentsInChildren<Combat::Cannon>()};
            ships.push_back(s);
        }
        auto& sailor = ships[0].object->AddComponent<Sailor>();
        // One round is 200 units, 40 seconds at speed 5, plus 3 seconds of waiting at each of the
        // four corners.
        sailor.points = {{-30, 0, -20}, {30, 0, -20}, {30, 0, 20}, {-30, 0, 20}};
        // A separate loop, because the callbacks keep references to the vector's elements:
        // subscribing while it was still growing would leave them dangling after a reallocation.
        // Nothing may be added to ships later.
        for (Ship& s : ships) {
            s.health->onDamageTaken.Subscribe([this, &s] {
                Note(s.object->Name() + " hit, " + std::to_string(s.health->CurrentHealth()) + " left");
            });
        }
    }
    ~FightRecord() { GameManager::ResetForTests(); }

    /// Plays `frames` frames and returns the record.
    std::vector<std::string> Play(int frames) {
        // Counts in the member, not a local, because Note stamps its lines with it, also from
        // callbacks inside Step.
        for (frame = 0; frame < frames; ++frame) {
            w.Step();
            Observe();
        }
        std::ostringstream end;
        end << "end";
        for (const Ship& s : ships) end << " " << s.object->Name() << "=" << s.health->CurrentHealth();
        lines.push_back(end.str());
        return lines;
    }

private:
    // Must run before the scene is built. Since all numbers are written here, retuning the shipped
    // assets does not touch the record.
    void WriteData() {
        folder.Write("data/PlayerCombat.asset.json", R"({"type": "ShipCombatData", "fields":
            {"damage": 5, "fireRate": 1.5, "range": 10, "critMultiplier": 2, "critChance": 30}})");
        // Enemies reach further than the player, 13 against 10, so the two sides do not come into
        // range at the same distance.
        folder.Write("data/EnemyCombat.asset.json", R"({"type": "ShipCombatData", "fields":
            {"damage": 3, "fireRate": 0.8, "range": 13, "angle": 35, "rotationSpeed": 60,
             "critMultiplier": 1.5, "critChance": 25}})");
        folder.Write("data/PlayerHp.asset.json", R"({"type": "DamageableData", "fields": {"maxHealth": 400}})");
        folder.Write("data/EnemyHp.asset.json", R"({"type": "DamageableData", "fields": {"maxHealth": 90}})");
        folder.Write("data/RouteA.asset.json", R"({"type": "PatrolCheckpointData", "fields":
            {"checkpointPositions": [[-20, 0, 0], [-20, 0, 15], [0, 0, 15]]}})");
        // Route A turned half round the origin: (-20, 15) becomes (20, -15). E2 and E6 get A, E4
        // and E8 get B, and the other four have no route.
        folder.Write("data/RouteB.asset.json", R"({"type": "PatrolCheckpointData", "fields":
            {"checkpointPositions": [[20, 0, 0], [20, 0, -15], [0, 0, -15]]}})");
        folder.Write("templates/Ball.template.json", R"({"root": {"name": "Ball", "components": [
            {"type": "CannonBall", "fields": {"speed": 18, "heightMultiplier": 0.3, "motionCurve": [[0, 1], [1, 1]]}}]}})");
        // Two cannons aimed at the player (the player's own take the enemy layer at creation), a box hull that turns with the ship: the layer and the rotation both matter
        // to the searches and to the landings.
        const char* cannons = R"("children": [
            {"name": "L", "position": [-0.8, 0.6, 0], "components": [{"type": "Cannon", "id": "l", "fields": {"damagableLayer": ["Player"]}}]},
            {"name": "R", "position": [0.8, 0.6, 0], "components": [{"type": "Cannon", "id": "r", "fields": {"damagableLayer": ["Player"]}}]}])";
        // The text is split to insert the shared cannon children, whose ids "l" and "r" the
        // controller refers to. The fragment closes only its own list, so the braces after it must
        // close the root and the document.
        folder.Write("templates/Enemy.template.json", std::string(R"({"root": {"name": "Enemy", "layer": "Enemy", "components": [
            {"type": "BoxCollider", "fields": {"size": [2.2, 1.6, 5], "center": [0, 0.6, 0]}},
            {"type": "NavAgent", "fields": {"speed": 3, "acceleration": 6, "angularSpeed": 90, "stoppingDistance": 0.4, "radius": 1.2}},
            {"type": "EnemyStateMachine", "fields": {"patrolSpeed": 3, "remainingDistanceThreshold": 1,
               "combatController": {"combatData": "data/EnemyCombat.asset.json", "useLayers": true,
                                    "layerMask": ["Player"], "cannons": [{"ref": "l"}, {"ref": "r"}]}}},
            {"type": "EnemyHealth", "fields": {"damageableData": "data/EnemyHp.asset.json"}}],)") +
                                                         cannons + "}}");
        // Without its level data an enemy keeps the combat data its controller was authored with.
        folder.Write("scenes/Fight.scene.json", std::string(R"({"objects": [
            {"name": "CannonBallPool", "components": [{"type": "CannonBallPool",
               "fields": {"objectTemplate": {"template": "templates/Ball.template.json"}, "initialCount": 64}}]},
            {"name": "Sea", "components": [{"type": "NavSurface", "fields": {"size": [90, 70], "cellSize": 0.5}}]},
            {"name": "Rock1", "layer": "Obstacle", "position": [0, 0, 0], "rotation": [0, 30, 0],
               "components": [{"type": "BoxCollider", "fields": {"size": [4, 2, 4]}}]},
            {"name": "Rock2", "layer": "Obstacle", "position": [-10, 0, -8], "rotation": [0, 60, 0],
               "components": [{"type": "BoxCollider", "fields": {"size": [3, 2, 5]}}]},
            {"name": "Rock3", "layer": "Obstacle", "position": [12, 0, 8],
               "components": [{"type": "SphereCollider", "fields": {"radius": 2}}]},
            {"name": "Player", "layer": "Player", "position": [-30, 0, -20], "components": [
               {"type": "BoxCollider", "fields": {"size": [2, 1.6, 4.4], "center": [0, 0.6, 0]}},
               {"type": "PlayerCombatController", "fields": {"combatController": {"combatData": "data/PlayerCombat.asset.json",
                  "useLayers": true, "layerMask": ["Enemy"], "cannons": [{"ref": "l"}, {"ref": "r"}]}}},
               {"type": "PlayerHealth", "fields": {"damageableData": "data/PlayerHp.asset.json"}}],)") +
                                                      cannons + R"(},
            {"template": "templates/Enemy.template.json", "name": "E1", "position": [-20, 0, -14], "rotation": [0, 90, 0]},
            {"template": "templates/Enemy.template.json", "name": "E2", "position": [-8, 0, -24],
               "overrides": {"": {"EnemyStateMachine": {"patrolCheckpointData": "data/RouteA.asset.json"}}}},
            {"template": "templates/Enemy.template.json", "name": "E3", "position": [8, 0, -16], "rotation": [0, 200, 0]},
            {"template": "templates/Enemy.template.json", "name": "E4", "position": [24, 0, -24],
               "overrides": {"": {"EnemyStateMachine": {"patrolCheckpointData": "data/RouteB.asset.json"}}}},
            {"template": "templates/Enemy.template.json", "name": "E5", "position": [34, 0, 0], "rotation": [0, 10, 0]},
            {"template": "templates/Enemy.template.json", "name": "E6", "position": [20, 0, 24],
               "overrides": {"": {"EnemyStateMachine": {"patrolCheckpointData": "data/RouteA.asset.json"}}}},
            {"template": "templates/Enemy.template.json", "name": "E7", "position": [-4, 0, 14], "rotation": [0, 300, 0]},
            {"template": "templates/Enemy.template.json", "name": "E8", "position": [-34, 0, 6],
               "overrides": {"": {"EnemyStateMachine": {"patrolCheckpointData": "data/RouteB.asset.json"}}}}]})");
    }

    // The frame number is part of the line, as in "f120 E1 hit, 85 left", so an event that comes
    // one frame early or late already counts as a difference.
    void Note(const std::string& what) { lines.push_back("f" + std::to_string(frame) + " " + what); }

    // Needs a ship with a machine, which Observe checks first. Any state other than the combat
    // state is written as patrol.
    std::string StateName(const Ship& s) const {
        const auto* current = s.machine->CurrentState();
        if (!current) return "none";
        return current == s.machine->GetCombatState() ? "combat" : "patrol";
    }

    /// The other side's ship standing nearest to a cannon's aim point: the target it was handed.
    std::string NearestFoe(const Ship& shooter, kv::Vec3 point) const {
        const Ship* best = nullptr;
        float bestDistance = INFINITY;
        for (const Ship& s : ships) {
            // Skips the shooter's own side, itself included. An enemy is left with the player
            // alone; the player chooses among the eight enemies.
            if ((s.machine == nullptr) == (shooter.machine == nullptr)) continue;
            const float d = kv::Vec3::Distance(s.object->Place().Position(), point);
            // The strict comparison gives a tie to the ship listed first, which keeps the answer
            // the same on every run.
            if (d < bestDistance) best = &s, bestDistance = d;
        }
        return best ? best->object->Name() : "-";
    }

    // Runs once after each step, so a change undone within the same step goes unseen. For each
    // ship the order is state, aim, sunk, and the record depends on it.
    void Observe() {
        for (Ship& s : ships) {
            if (s.machine) {
                const std::string state = StateName(s);
                if (state != s.state) Note(s.object->Name() + " " + (s.state = state));
            }
            // Only the first cannon stands for the ship, so every ship needs at least one.
            const Combat::Cannon* cannon = s.cannons.front();
            // The last aim is kept while no target is found: losing E1 and finding it again writes
            // nothing, but turning to E2 does.
            if (cannon->TargetFound()) {
                const std::string aim = NearestFoe(s, cannon->CurrentTarget());
                if (aim != s.aim) Note(s.object->Name() + " aims at " + (s.aim = aim));
            }
            if (s.health->IsDead() && !s.dead) {
                s.dead = true;
                Note(s.object->Name() + " sunk");
            }
        }
    }

    // Declaration order counts: the folder must exist before the database opens its path, and on
    // destruction the world goes before both.
    kv::test::TempFolder folder;
    kv::AssetDatabase db;
    kv::test::TestWorld w{1.0 / 60.0};
    std::vector<Ship> ships;
    std::vector<std::string> lines;
    int frame = 0;
};

// A file that cannot be opened gives an empty list, which the test reports as a missing record.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(FightRecord, OutcomeAndHitOrderAreUnchanged) {
    // 3600 steps of 1/60 second make one minute. Play returns the lines by value, as the
    // FightRecord is gone when this statement ends.
    const std::vector<std::string> played = FightRecord().Play(60 * 60);
    // Only the variable's presence is tested, so even a value of 0 rewrites the file. The run then
    // ends as skipped, not passed, since nothing was compared.
    if (std::getenv("KORVESSA_WRITE_FIGHT_RECORD")) {
        std::ofstream out(kRecord);
        for (const auto& line : played) out << line << "\n";
        GTEST_SKIP() << "wrote " << kRecord;
    }
    const std::vector<std::string> recorded = ReadLines(kRecord);
    ASSERT_FALSE(recorded.empty()) << "no record at " << kRecord;
    // The fight must be a real one: hits both ways, ships sunk, states changing.
    for (const char* expected : {"Player hit", "sunk", " combat", "aims at E"}) {
        // Searches the stored record, not the new one, so a file written from a fight where
        // nothing happened cannot pass by matching. "aims at E" can only come from the player, as
        // enemies aim at "Player".
        bool seen = false;
        for (const auto& line : recorded) seen = seen || line.find(expected) != std::string::npos;
        EXPECT_TRUE(seen) << "the record never shows \"" << expected << "\"";
    }
    // Stops at the first difference, since later lines usually just follow from it.
    for (size_t i = 0; i < std::min(played.size(), recorded.size()); ++i) {
        ASSERT_EQ(played[i], recorded[i]) << "first difference at line " << i + 1 << " of " << kRecord;
    }
    // The loop covers only the shorter list, so extra or missing lines at the end show up here.
    EXPECT_EQ(played.size(), recorded.size());
}

}  // namespace
}  // namespace GameCore
