// The level checker on a small broken folder: every problem is found, each naming its file, object and
// field; and on the shipped assets it finds none.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/layers.h"
#include "game/game_session.h"
#include "game/tools/level_checker.h"
#include "tests/support/temp_assets.h"

namespace GameCore::Tools {
namespace {

// A 40 x 40 sea with an island of radius 4 at (10, 0); one enemy inside the island whose route has one
// good point, one on the island and one past the edge of the water.
const char* kLevel = R"({"objects": [
  {"name": "Sea", "components": [
    {"type": "NavSurface", "fields": {"size": [40, 40], "agentRadius": 1, "cellSize": 0.5}},
    {"type": "SeaBound"}]},
  {"name": "Player", "position": [-12, 0, -12], "components": [{"type": "PlayerMovement"}]},
  {"name": "Island", "layer": "Obstacle", "position": [10, 0, 0],
   "components": [{"type": "SphereCollider", "fields": {"radius": 4}}]},
  {"name": "Enemies", "components": [{"type": "EnemyHolder"}], "children": [
    {"name": "Raider", "position": [11, 0, 1], "components": [
      {"type": "EnemyHealth"},
      {"type": "EnemyStateMachine", "fields": {"patrolCheckpointData": "data/Route.asset.json"}}]}]},
  {"name": "Stray", "position": [-5, 0, 5], "components": [{"type": "EnemyHealth"}]}
]})";

// Checkpoints are counted from 0. Point 1 at (9, 0) is 1 unit from the island's centre, inside its
// radius of 4; point 2 at z = 35 lies beyond the sea's half size of 20.
const char* kRoute = R"({"type": "PatrolCheckpointData", "fields": {"checkpointPositions": [[-5, 0, 0], [9, 0, 0], [0, 0, 35]]}})";

// No enemies, no bound, no player.
const char* kEmpty = R"({"objects": [{"name": "Sea", "components": [{"type": "NavSurface", "fields": {"size": [30, 30]}}]}]})";

// A field of the wrong kind: loading stops at it.
const char* kBroken = R"({"objects": [{"name": "Sea", "components": [{"type": "NavSurface", "fields": {"size": "wide"}}]}]})";

// One problem to look for: file, object and field must be equal in full, while words need only
// occur somewhere in the problem's text.
struct Expected {
    const char* file;
    const char* object;
    const char* field;
    const char* words;  // a part of the text
};

// Every expected problem is among those found, and nothing else is; returns the printed problems.
template <size_t N>
std::string ExpectExactly(const std::vector<LevelProblem>& problems, const Expected (&expected)[N]) {
    std::string all;
    for (const auto& p : problems) all += p.Text() + "\n";
    // The order of the problems does not matter. One problem can satisfy two entries, so each
    // entry must single out a different problem for the size check below to mean an exact match.
    for (const Expected& e : expected) {
        const bool found = std::any_of(problems.begin(), problems.end(), [&](const LevelProblem& p) {
            return p.file == e.file && p.object == e.object && p.field == e.field &&
                   p.what.find(e.words) != std::string::npos;
        });
        EXPECT_TRUE(found) << "missing: " << e.file << " | " << e.object << " | " << e.field << " | " << e.words
                           << "\nfound:\n" << all;
    }
    // N is deduced from the array, so adding a row raises the expected count by itself. A surplus
    // problem fails here, with the full list printed.
    EXPECT_EQ(problems.size(), N) << all;
    return all;
}

// Lays out a folder with faults of several kinds and compares the findings with the full list.
// Raider at (11, 1) is about 1.4 from the island's centre at (10, 0), so its own position is a
// fault besides its two route points. The Level scene is listed twice in the build list, yet its
// problems are expected once, so a repeated entry must not repeat them.
TEST(LevelChecker, FindsEveryProblemOfABrokenFolderAndNamesWhere) {
    kv::test::TempFolder assets;
    // The first entry matters: with scenes/Start.scene.json there a start-up scene problem is
    // expected, while the next test puts scenes/Transition.scene.json first and expects none.
    assets.Write("build_list.json", R"({"scenes": ["scenes/Start.scene.json", "scenes/Level.scene.json",
        "scenes/Empty.scene.json", "scenes/Broken.scene.json", "scenes/Level.scene.json"]})");
    assets.Write("scenes/Start.scene.json", R"({"objects": []})");
    assets.Write("scenes/Level.scene.json", kLevel);
    // This scene has a navigation surface and nothing else, so the lack of enemies, player ship
    // and SeaBound is reported as three problems, besides the missing mesh.
    assets.Write("scenes/Empty.scene.json", kEmpty);
    // This scene also lacks a player and a SeaBound, but only the wrong value is expected, because
    // loading stops before such checks can be made.
    assets.Write("scenes/Broken.scene.json", kBroken);
    assets.Write("scenes/Forgotten.scene.json", R"({"objects": []})");
    assets.Write("data/Route.asset.json", kRoute);

    const auto problems = CheckLevels(assets.Path());
    const Expected expected[] = {
        {"build_list.json", "", "scenes", "listed twice"},
        {"build_list.json", "", "scenes", "start-up scene"},
        {"scenes/Forgotten.scene.json", "", "", "not in the build list"},
        {"scenes/Level.scene.json", "Enemies/Raider", "position", "inside the obstacle 'Island'"},
        {"scenes/Level.scene.json", "Enemies/Raider", "patrolCheckpointData", "checkpoint 1 (9.0, 0.0) of data/Route.asset.json is inside the obstacle 'Island'"},
        {"scenes/Level.scene.json", "Enemies/Raider", "patrolCheckpointData", "checkpoint 2 (0.0, 35.0) of data/Route.asset.json is off the navigation surface"},
        {"scenes/Level.scene.json", "Stray", "", "under no EnemyHolder"},
        {"scenes/Empty.scene.json", "", "", "no enemy under an EnemyHolder"},
        {"scenes/Empty.scene.json", "", "", "0 player ships"},
        {"scenes/Empty.scene.json", "", "", "no SeaBound"},
        {"scenes/Broken.scene.json", "Sea", "size", "expected"},
        {"scenes/Level.scene.json", "Sea", "NavSurface", "no stored navigation mesh in scenes/Level.nav: run korvessa-navbake"},
        {"scenes/Empty.scene.json", "Sea", "NavSurface", "no stored navigation mesh"},
    };
    // Nothing else: the good route point, the player and the stray's placement pass.
    const std::string all = ExpectExactly(problems, expected);
    EXPECT_NE(all.find("scenes/Level.scene.json: object 'Enemies/Raider': field 'patrolCheckpointData': checkpoint 1"),
              std::string::npos)
        << "the printed form names file, object and field in order:\n" << all;
    // Layers are process-wide and the check ran on another assets folder, so the defaults are put
    // back for the tests that follow.
    kv::Layers::LoadDefaults();
}

// The enemy kinds' own rules: a level the kind's table lacks, a table whose two lists differ, a row whose
// cannons would never fire, and a gun the ship's combatController leaves out.
TEST(LevelChecker, NamesTheLevelTableAndCannonsOfEachEnemyKind) {
    kv::test::TempFolder assets;
    assets.Write("build_list.json", R"({"scenes": ["scenes/Transition.scene.json", "scenes/Fleet.scene.json"]})");
    assets.Write("scenes/Transition.scene.json", R"({"objects": []})");
    assets.Write("data/Fast.asset.json", R"({"type": "ShipCombatData", "fields": {"fireRate": 1, "range": 6}})");
    assets.Write("data/Stuck.asset.json", R"({"type": "ShipCombatData", "fields": {"fireRate": 0, "range": 6}})");
    assets.Write("data/Hull.asset.json", R"({"type": "DamageableData", "fields": {"maxHealth": 40}})");
    // Two combat entries stand against one health entry. Only levels found in both lists count, so
    // the table covers levels 1 to 1 and Galley's starting level 3 is outside it.
    assets.Write("data/Short.asset.json", R"({"type": "LevelData", "fields": {
        "combatDataLevels": ["data/Fast.asset.json", "data/Fast.asset.json"], "damageableDataLevels": ["data/Hull.asset.json"]}})");
    // Levels count from 1, so level 2 takes the second entry, the one with fireRate 0. Sloop
    // starts there and is reported; Cutter starts at level 1 of the same table and passes, so a
    // bad row counts only for a ship that starts on it.
    assets.Write("data/Rated.asset.json", R"({"type": "LevelData", "fields": {
        "combatDataLevels": ["data/Fast.asset.json", "data/Stuck.asset.json"],
        "damageableDataLevels": ["data/Hull.asset.json", "data/Hull.asset.json"]}})");
    // The scene has no obstacle, and it has a player, a SeaBound and enemies under an EnemyHolder,
    // so apart from the missing mesh its problems come from the enemy kinds alone.
    assets.Write("scenes/Fleet.scene.json", R"({"objects": [
      {"name": "Sea", "components": [
        {"type": "NavSurface", "fields": {"size": [40, 40], "agentRadius": 1, "cellSize": 0.5}}, {"type": "SeaBound"}]},
      {"name": "Player", "position": [-12, 0, -12], "components": [{"type": "PlayerMovement"}]},
      {"name": "Enemies", "components": [{"type": "EnemyHolder"}], "children": [
        {"name": "Galley", "position": [5, 0, 5], "components": [
          {"type": "EnemyExperienceUser", "fields": {"startingLevel": 3}},
          {"type": "UpgradableShip", "fields": {"levelData": "data/Short.asset.json"}},
          {"type": "EnemyHealth"},
          {"type": "EnemyStateMachine", "fields": {"combatController": {"cannons": [{"ref": "gunA"}]}}}],
         "children": [{"name": "GunA", "id": "gunA", "components": [{"type": "Cannon"}]},
                      {"name": "GunB", "components": [{"type": "Cannon"}]}]},
        {"name": "Sloop", "position": [-5, 0, 5], "components": [
          {"type": "EnemyExperienceUser", "fields": {"startingLevel": 2}},
          {"type": "UpgradableShip", "fields": {"levelData": "data/Rated.asset.json"}},
          {"type": "EnemyHealth"},
          {"type": "EnemyStateMachine"}]},
        {"name": "Cutter", "position": [0, 0, 12], "components": [
          {"type": "EnemyExperienceUser", "fields": {"startingLevel": 1}},
          {"type": "UpgradableShip", "fields": {"levelData": "data/Rated.asset.json"}},
          {"type": "EnemyHealth"},
          {"type": "EnemyStateMachine"}]}]}
    ]})");

    const auto problems = CheckLevels(assets.Path());
    // Galley shows that one fault does not hide the next: it gives three problems, for the uneven
    // lists, the level and the cannon GunB. GunA passes because cannons refers to it by its id.
    const Expected expected[] = {
        {"scenes/Fleet.scene.json", "Enemies/Galley", "levelData", "data/Short.asset.json lists 2 combat levels but 1 health levels"},
        {"scenes/Fleet.scene.json", "Enemies/Galley", "startingLevel", "level 3 is not in data/Short.asset.json (levels 1 to 1)"},
        {"scenes/Fleet.scene.json", "Enemies/Galley", "combatController", "the cannon 'Enemies/Galley/GunB' is not in its cannons"},
        {"scenes/Fleet.scene.json", "Enemies/Sloop", "startingLevel", "level 2 of data/Rated.asset.json has fireRate 0"},
        {"scenes/Fleet.scene.json", "Sea", "NavSurface", "no stored navigation mesh"},
    };
    // Nothing else: the cutter's level and its listed-free ship pass; so does the galley's listed gun.
    ExpectExactly(problems, expected);
    kv::Layers::LoadDefaults();
}

// Holds the real data to the same rules: a scene left out of the build list or a navigation
// surface without its stored mesh, both reported in the tests above, would fail here with the
// problem printed.
TEST(LevelChecker, TheShippedAssetsPass) {
    const auto problems = CheckLevels(GameSession::DefaultAssetsFolder());
    std::string all;
    for (const auto& p : problems) all += p.Text() + "\n";
    EXPECT_TRUE(problems.empty()) << all;
}

}  // namespace
}  // namespace GameCore::Tools
