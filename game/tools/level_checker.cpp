/*
 * Builds each distinct scene of a build list without playing it and gathers what is wrong as
 * LevelProblem entries. CheckLevels drives this through VisitScenes, which registers the types,
 * makes its own asset database current and hands the built objects to callbacks. The list itself
 * is checked once, stored navigation is compared for each scene that builds, and playable levels
 * then go through SceneCheck. Problems are appended to one shared vector, so a broken scene does
 * not hide those of the next.
 */
#include "game/tools/level_checker.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "engine/assets/asset_database.h"
#include "engine/core/scene_object.h"
#include "engine/engine_types.h"
#include "engine/navigation/nav_bake_store.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_surface.h"
#include "engine/navigation/navigation_baker.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/scenes/build_list.h"
#include "game/ai/enemy_health.h"
#include "game/ai/enemy_state_machine.h"
#include "game/ai/patrol_checkpoint_data.h"
#include "game/combat/cannon.h"
#include "game/combat/ship_combat_data.h"
#include "game/progression/experience_user.h"
#include "game/progression/level_data.h"
#include "game/progression/upgradable_ship.h"
#include "game/game_flow/roster/enemy_holder.h"
#include "game/player/sea_bound.h"
#include "game/player/player_movement.h"
#include "game/register_types.h"
#include "game/tools/scene_walk.h"

namespace GameCore::Tools {
namespace {

// How far a ship may stand from the navigation surface: the bake keeps one ship's half width from every
// shore, and a ship placed just inside that strip still joins the surface.
constexpr float kShipReach = 1.0f;

// Gives the place on the water only, x and z to one decimal: (12.34, 7, -5) prints as "(12.3,
// -5.0)".
std::string Point(kv::Vec3 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f)", p.x, p.z);
    return buf;
}

// Judged by the path text alone, folders included; other spellings such as "TRANSITION" do not
// match.
bool IsTransition(const std::string& path) {
    return path.find("Transition") != std::string::npos || path.find("transition") != std::string::npos;
}

// Takes the cross product of each edge with the vector to the point. Inside a convex outline all
// of them share one sign, whichever way the corners run, so the first change of sign rejects the
// point. For the square (0,0) (2,0) (2,2) (0,2), the point (1,1) gives 2 on each edge, while (3,1)
// gives 2 and then -2. The outline's y holds world z, and height plays no part.
bool InsideConvex(const kv::NavFootprint& poly, kv::Vec3 p) {
    if (poly.size() < 3) return false;
    int sign = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const kv::Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const float cross = (b.x - a.x) * (p.z - a.y) - (b.y - a.y) * (p.x - a.x);
        const int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        // A point on an edge's own line takes no side, so a point on the border counts as inside.
        if (s == 0) continue;
        if (sign == 0) sign = s;
        else if (s != sign) return false;
    }
    return true;
}

// Checks one playable level. Run fills the shared obstacle outlines and the navigation mesh first,
// and the later checks only read them. The scene objects are borrowed and must outlive the check.
class SceneCheck {
public:
    SceneCheck(std::string file, std::vector<kv::SceneObject*> roots, std::vector<LevelProblem>& out) :
        file_(std::move(file)), roots_(std::move(roots)), out_(out) {}

    void Run() {
        // The order matters: CollectObstacles filters by this mask, and the placement and route
        // checks need both the outlines and the mesh.
        obstacles_ = kv::Layers::Mask({"Obstacle"});
        CollectObstacles();
        Bake();
        CheckEnemies();
        CheckPlayer();
        CheckBound();
    }

private:
    void Add(const std::string& object, const std::string& field, const std::string& what) {
        out_.push_back({file_, object, field, what});
    }

    void CollectObstacles() { obstacleShapes_ = ObstacleOutlines(roots_, obstacles_); }

    // Returns the name of the first outline holding the point, or null. The pointer leads into
    // obstacleShapes_, so that vector must not change while the name is in use.
    const std::string* ObstacleAt(kv::Vec3 p) const {
        for (const auto& [name, shape] : obstacleShapes_) {
            if (InsideConvex(shape, p)) return &name;
        }
        return nullptr;
    }

    // Leaves mesh_ null when there is no surface or the bake throws. The water checks then stay
    // quiet, so the cause is reported once and not again for each ship and checkpoint.
    void Bake() {
        auto surfaces = ActiveComponents<kv::NavSurface>(roots_);
        if (surfaces.empty()) {
            Add("", "", "has no NavSurface: enemies have no water to sail");
            return;
        }
        // Only the first active surface is baked and sampled.
        surface_ = surfaces.front();
        try {
            kv::NavigationBaker::BakeSurface(*surface_, roots_);
            mesh_ = surface_->Mesh().get();
        } catch (const std::exception& e) {
            Add(surface_->Owner().Path(), "size", std::string("the navigation surface does not bake: ") + e.what());
        }
    }

    // Also false without a mesh, so callers test mesh_ first to tell "off the water" from "nothing
    // to test against".
    bool OnWater(kv::Vec3 p, float reach) const {
        kv::Vec3 hit;
        return mesh_ && mesh_->SamplePosition(p, reach, hit);
    }

    // Where the ship stands: inside an obstacle is named as such; anything else off the water as off it.
    void CheckPlacement(const kv::SceneObject& ship) {
        const kv::Vec3 at = ship.Place().Position();
        // This test needs no mesh, so a ship inside a rock is still named after a failed bake.
        if (const std::string* rock = ObstacleAt(at)) {
            Add(ship.Path(), "position", "is inside the obstacle '" + *rock + "' at " + Point(at));
        } else if (mesh_ && !OnWater(at, kShipReach)) {
            Add(ship.Path(), "position", "is off the navigation surface at " + Point(at));
        }
    }

    // Each active enemy gets the placement, level and route checks, whether or not it counts
    // toward the win. A level with no enemies at all ends with counted at 0 and is reported as
    // well.
    void CheckEnemies() {
        const auto enemies = ActiveComponents<EnemyHealth>(roots_);
        int counted = 0;
        for (EnemyHealth* e : enemies) {
            const kv::SceneObject& ship = e->Owner();
            const auto* holder = ship.GetComponentInParent<EnemyHolder>();
            if (holder && holder->Enabled()) ++counted;
            else Add(ship.Path(), "", "is under no EnemyHolder: sinking it does not count toward the win");
            CheckPlacement(ship);
            CheckLevelTable(ship);
            if (auto* machine = ship.GetComponent<GameCore::States::EnemyStateMachine>()) {
                CheckRoute(ship, *machine);
                CheckCannons(ship, *machine);
            }
        }
        if (counted == 0) Add("", "", "has no enemy under an EnemyHolder: the level can never be won");
    }

    // An enemy's numbers come from the row of its level in its kind's table: a level the table lacks
    // would quietly take the nearest row, and a cannon rate of 0 never fires.
    void CheckLevelTable(const kv::SceneObject& ship) {
        const auto* upgradable = ship.GetComponent<GameCore::LevelSystem::UpgradableShip>();
        const auto* xp = ship.GetComponent<GameCore::LevelSystem::ExperienceUser>();
        // Without both components there is no table or no level to look up, so there is nothing to
        // compare.
        if (!upgradable || !xp) return;
        const LevelData* table = upgradable->Table();
        if (!table) {
            Add(ship.Path(), "levelData", "has no table of levels: the ship has no numbers to fight with");
            return;
        }
        const size_t combat = table->CombatDataLevels().size(), health = table->DamageableDataLevels().size();
        if (combat != health) {
            Add(ship.Path(), "levelData",
                table->Path() + " lists " + std::to_string(combat) + " combat levels but " + std::to_string(health) +
                    " health levels");
        }
        // A level is usable only where both lists have a row. With 5 combat and 4 health rows the
        // mismatch is reported and levels becomes 4, so a ship starting at level 5 gets a second
        // problem.
        const int levels = static_cast<int>(std::min(combat, health));
        const int level = xp->StartingLevel();
        if (level < 1 || level > levels) {
            Add(ship.Path(), "startingLevel",
                "level " + std::to_string(level) + " is not in " + table->Path() + " (levels 1 to " +
                    std::to_string(levels) + ")");
            // The lookup below uses level - 1 as an index, so a level outside the table must not
            // get that far.
            return;
        }
        const ShipCombatData* data = table->CombatDataLevels()[static_cast<size_t>(level - 1)].Get();
        // Written as a negation so that a NaN rate is caught along with 0 and negative ones.
        if (data && !(data->FireRate() > 0)) {
            char rate[32];
            std::snprintf(rate, sizeof rate, "%g", data->FireRate());
            Add(ship.Path(), "startingLevel",
                "level " + std::to_string(level) + " of " + table->Path() + " has fireRate " + rate + " in " +
                    data->Path() + ": its cannons would never fire");
        }
    }

    // A ship of several guns fires only those its combatController lists.
    void CheckCannons(const kv::SceneObject& ship, GameCore::States::EnemyStateMachine& machine) {
        const auto& listed = machine.CombatController().Cannons();
        for (GameCore::Combat::Cannon* cannon : ship.GetComponentsInChildren<GameCore::Combat::Cannon>(true)) {
            // A cannon that is disabled or sits on an inactive object may be missing from the list
            // without being a problem.
            if (!cannon->Enabled() || !ActiveInTree(cannon->Owner())) continue;
            // Compared by address: the list must hold this very component, not another cannon like
            // it.
            const bool found = std::any_of(listed.begin(), listed.end(), [&](const auto& c) { return c.Get() == cannon; });
            if (!found) {
                Add(ship.Path(), "combatController",
                    "the cannon '" + cannon->Owner().Path() + "' is not in its cannons: it never fires");
            }
        }
    }

    void CheckRoute(const kv::SceneObject& ship, const GameCore::States::EnemyStateMachine& machine) {
        const auto* route = machine.Route();
        if (!route) return;  // a ship without a route holds its place, as designed
        const auto& points = route->checkpointPositions;
        if (points.empty()) {
            Add(ship.Path(), "patrolCheckpointData", route->Path() + " has no checkpoints");
            return;
        }
        // Without a mesh OnWater is false for each point, which would report the whole route. The
        // empty route above is reported either way.
        if (!mesh_) return;
        for (size_t i = 0; i < points.size(); ++i) {
            // A checkpoint may lie as far from the water as the machine's own
            // RemainingDistanceThreshold; the floor of 0.1 leaves some room when that is 0.
            if (OnWater(points[i], std::max(machine.RemainingDistanceThreshold(), 0.1f))) continue;
            const std::string* rock = ObstacleAt(points[i]);
            Add(ship.Path(), "patrolCheckpointData",
                "checkpoint " + std::to_string(i) + " " + Point(points[i]) + " of " + route->Path() + " is " +
                    (rock ? "inside the obstacle '" + *rock + "'" : std::string("off the navigation surface")));
        }
    }

    // With no player or several there is no single start to examine, so the count is reported and
    // the check ends. Unlike an enemy, the player's ship is tested against obstacles only, not
    // against the mesh.
    void CheckPlayer() {
        const auto players = ActiveComponents<GameCore::Movement::PlayerMovement>(roots_);
        if (players.size() != 1) {
            Add("", "", "has " + std::to_string(players.size()) + " player ships (PlayerMovement); a level needs one");
            return;
        }
        const kv::SceneObject& ship = players.front()->Owner();
        const kv::Vec3 at = ship.Place().Position();
        if (const std::string* rock = ObstacleAt(at)) {
            Add(ship.Path(), "position", "is inside the obstacle '" + *rock + "' at " + Point(at));
        }
    }

    void CheckBound() {
        const auto bounds = ActiveComponents<GameCore::Movement::SeaBound>(roots_);
        if (bounds.empty()) {
            Add("", "", "has no SeaBound: the player's ship can sail off the sea");
            return;
        }
        const GameCore::Movement::SeaBound& bound = *bounds.front();
        // SeaBound holds no area of its own here: Contains is given the surface, which must
        // therefore sit on the same object.
        const auto* surface = bound.Owner().GetComponent<kv::NavSurface>();
        if (!surface) {
            Add(bound.Owner().Path(), "SeaBound", "needs a NavSurface on the same object: the sea it bounds");
            return;
        }
        const auto players = ActiveComponents<GameCore::Movement::PlayerMovement>(roots_);
        // Any other count has already been reported by CheckPlayer, so it is passed over here.
        if (players.size() == 1) {
            const kv::Vec3 at = players.front()->Owner().Place().Position();
            if (!bound.Contains(*surface, at)) {
                Add(players.front()->Owner().Path(), "position", "starts outside the sea's bound at " + Point(at));
            }
        }
    }

    std::string file_;
    std::vector<kv::SceneObject*> roots_;
    // The caller's list, shared by all the scenes of one run.
    std::vector<LevelProblem>& out_;
    kv::LayerBits obstacles_;
    std::vector<std::pair<std::string, kv::NavFootprint>> obstacleShapes_;
    kv::NavSurface* surface_ = nullptr;
    // Borrowed from surface_; null until Bake succeeds, so test it before relying on OnWater.
    const kv::NavMesh* mesh_ = nullptr;
};

// Composing the error with an empty message yields the part that names the place. Cutting that
// from the front of the text keeps LevelProblem::Text from naming file, object and field twice; a
// text that starts otherwise is kept whole.
LevelProblem FromError(const kv::AssetError& e) {
    const std::string prefix = kv::AssetError::Compose(e.File(), e.ObjectPath(), e.Field(), "");
    std::string what = e.what();
    if (what.rfind(prefix, 0) == 0) what = what.substr(prefix.size());
    return {e.File(), e.ObjectPath(), e.Field(), what};
}

// Entry 0 is the start-up scene and is expected to be a transition; a playable level is a later
// entry that is not one. The list is then compared with the scene files on disk, to find those it
// leaves out.
void CheckBuildList(const kv::BuildList& list, const std::filesystem::path& assets, const std::string& listFile,
                    std::vector<LevelProblem>& out) {
    std::map<std::string, int> first;
    bool playable = false;
    for (int i = 0; i < list.Count(); ++i) {
        const std::string& path = list.PathOf(i);
        // The map keeps the index of the first mention, so a path at entries 1, 3 and 5 is
        // reported as 1 and 3, then as 1 and 5.
        auto [it, fresh] = first.emplace(path, i);
        if (!fresh) {
            out.push_back({listFile, "", "scenes",
                           "'" + path + "' is listed twice (entries " + std::to_string(it->second) + " and " +
                               std::to_string(i) + ")"});
        }
        if (i > 0 && !IsTransition(path)) playable = true;
    }
    // Must stand before the start-up test, which reads entry 0.
    if (list.Count() == 0) {
        out.push_back({listFile, "", "scenes", "is empty: the game has no start-up scene"});
        return;
    }
    if (!IsTransition(list.PathOf(0))) {
        out.push_back({listFile, "", "scenes",
                       "the start-up scene '" + list.PathOf(0) +
                           "' holds neither \"Transition\" nor \"transition\": it would be played as a level"});
    }
    if (!playable) out.push_back({listFile, "", "scenes", "lists no playable level"});
    std::error_code ec;
    const auto sceneDir = assets / "scenes";
    // With the error code, a missing scenes folder ends the check quietly instead of throwing.
    if (!std::filesystem::is_directory(sceneDir, ec)) return;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sceneDir, ec)) {
        const std::string name = entry.path().filename().string();
        // ".scene.json" has 11 characters. The length is tested first because a shorter name would
        // make the unsigned subtraction wrap round and substr throw.
        if (!entry.is_regular_file() || name.size() < 11 || name.substr(name.size() - 11) != ".scene.json") continue;
        // Relative to the assets folder and with forward slashes on each platform, so that the
        // text can match the list's paths.
        files.push_back(std::filesystem::relative(entry.path(), assets).generic_string());
    }
    // Directory iteration has no fixed order; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        if (!first.count(f)) out.push_back({f, "", "", "is not in the build list (" + listFile + "): it is never played"});
    }
}

// A level loads its navigation from the file beside it; one that no longer fits the scene is baked at every
// load, slowly, so it counts as a problem until korvessa-navbake is run.
void CheckStoredNavigation(const std::string& path, const std::vector<kv::SceneObject*>& roots,
                           const std::filesystem::path& assets, std::vector<LevelProblem>& out) {
    const std::string navFile = kv::NavBakeStore::FileFor(path).generic_string();
    std::vector<kv::StoredNavMesh> stored;
    try {
        stored = kv::NavBakeStore::Read(assets / navFile);
    } catch (const std::exception& e) {
        out.push_back({navFile, "", "", std::string(e.what()) + ": run korvessa-navbake"});
        return;
    }
    for (const kv::NavBakeState& state : kv::NavBakeStore::Compare(roots, stored)) {
        // Stale is worded as an outdated mesh, and whatever else is not Fresh as one that was not
        // stored.
        if (state.kind == kv::NavBakeState::Fresh) continue;
        out.push_back({path, state.surface, "NavSurface",
                       (state.kind == kv::NavBakeState::Stale ? "the stored navigation mesh in " + navFile +
                                                                    " was baked from an older scene"
                                                              : "has no stored navigation mesh in " + navFile) +
                           ": run korvessa-navbake"});
    }
}

}  // namespace

std::string LevelProblem::Text() const { return kv::AssetError::Compose(file, object, field, what); }

// Gives the outlines of solid colliders on the wanted layers. One collider may yield several, each
// listed under the same object path. The level check and the map both call this, so they agree on
// where the rocks are.
std::vector<std::pair<std::string, kv::NavFootprint>> ObstacleOutlines(const std::vector<kv::SceneObject*>& roots,
                                                                       kv::LayerBits layers) {
    std::vector<std::pair<std::string, kv::NavFootprint>> out;
    for (kv::Collider* c : ActiveComponents<kv::Collider>(roots)) {
        if (c->IsTrigger() || !layers.Contains(c->Owner().Layer())) continue;
        for (auto& fp : kv::NavigationBaker::Footprints({&c->Owner()}, layers)) out.push_back({c->Owner().Path(), std::move(fp)});
    }
    return out;
}

// Entry 0 is the start-up scene and is not a level, whatever its name.
bool IsPlayableLevel(const kv::BuildList& list, int index) { return index > 0 && !IsTransition(list.PathOf(index)); }

// Calls onList once, then onScene in list order with the index of the path's first entry. A list
// that does not load ends the visit; a scene that does not is reported and skipped. onList may be
// empty, but onScene must be set.
void VisitScenes(const std::filesystem::path& assets, const std::string& buildList, std::vector<LevelProblem>& out,
                 const std::function<void(const kv::BuildList&)>& onList,
                 const std::function<void(int, const std::string&, const std::vector<kv::SceneObject*>&)>& onScene) {
    kv::RegisterEngineTypes();
    RegisterGameTypes();
    // A folder without a layer table is accepted; one that fails to load is reported and the visit
    // goes on.
    if (std::filesystem::exists(assets / "layers.json")) {
        try {
            RegisterGameLayers(assets);
        } catch (const std::exception& e) {
            out.push_back({"layers.json", "", "", e.what()});
        }
    }
    kv::AssetDatabase* previous = kv::AssetDatabase::CurrentOrNull();
    auto db = std::make_unique<kv::AssetDatabase>(assets);
    db->MakeCurrent();
    // Declared after db and so destroyed before it: the earlier database is current again by the
    // time this one goes, on early returns and exceptions too.
    struct Restore {
        kv::AssetDatabase* previous;
        ~Restore() {
            if (previous) previous->MakeCurrent();
        }
    } restore{previous};

    kv::BuildList list;
    try {
        list = kv::BuildList::Load(*db, buildList);
    } catch (const kv::AssetError& e) {
        // An AssetError knows its object and field, which the general handler below could not pass
        // on.
        out.push_back(FromError(e));
        return;
    } catch (const std::exception& e) {
        out.push_back({buildList, "", "", e.what()});
        return;
    }
    if (onList) onList(list);

    std::set<std::string> done;
    for (int i = 0; i < list.Count(); ++i) {
        const std::string& path = list.PathOf(i);
        if (!done.insert(path).second) continue;
        // Owns the scene for this pass of the loop only. The pointers in roots dangle afterwards,
        // so onScene must copy what it wants to keep.
        std::vector<std::unique_ptr<kv::SceneObject>> built;
        try {
            built = db->BuildScene(path);
        } catch (const kv::AssetError& e) {
            out.push_back(FromError(e));
            continue;
        } catch (const std::exception& e) {
            out.push_back({path, "", "", e.what()});
            continue;
        }
        std::vector<kv::SceneObject*> roots;
        for (auto& r : built) roots.push_back(r.get());
        onScene(i, path, roots);
    }
}

std::vector<LevelProblem> CheckLevels(const std::filesystem::path& assets, const std::string& buildList) {
    std::vector<LevelProblem> out;
    VisitScenes(
        assets, buildList, out, [&](const kv::BuildList& list) { CheckBuildList(list, assets, buildList, out); },
        [&](int i, const std::string& path, const std::vector<kv::SceneObject*>& roots) {
            CheckStoredNavigation(path, roots, assets, out);
            // Transitions and the start-up scene have had their stored navigation compared by now,
            // but need no enemies, player or bound.
            if (i == 0 || IsTransition(path)) return;
            SceneCheck(path, roots, out).Run();
        });
    return out;
}

}  // namespace GameCore::Tools
