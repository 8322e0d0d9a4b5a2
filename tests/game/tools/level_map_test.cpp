// The level maps: what a small level's map holds and where it paints it, and the maps of every shipped
// level written whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "engine/engine_types.h"
#include "engine/physics/layers.h"
#include "game/game_session.h"
#include "game/tools/level_map.h"
#include "game/tools/scene_walk.h"
#include "tests/support/temp_assets.h"

namespace GameCore::Tools {
namespace {

// A 40 x 40 sea with an island of radius 4 at (10, 0), the player's start, a skill spawner, and two
// enemies of two kinds: a "Raider" of level 2 patrolling a triangle and a "Gun Boat" of level 1 holding
// its place.
void WriteFleet(const kv::test::TempFolder& assets) {
    assets.Write("build_list.json", R"({"scenes": ["scenes/Transition.scene.json", "scenes/Fleet.scene.json"]})");
    assets.Write("scenes/Transition.scene.json", R"({"objects": []})");
    assets.Write("data/Near.asset.json", R"({"type": "ShipCombatData", "fields": {"fireRate": 1, "range": 5, "angle": 60}})");
    assets.Write("data/Far.asset.json", R"({"type": "ShipCombatData", "fields": {"fireRate": 1, "range": 9, "angle": 40}})");
    assets.Write("data/Hull.asset.json", R"({"type": "DamageableData", "fields": {"maxHealth": 40}})");
    assets.Write("data/RaiderLevelData.asset.json", R"({"type": "LevelData", "fields": {
        "combatDataLevels": ["data/Near.asset.json", "data/Far.asset.json"],
        "damageableDataLevels": ["data/Hull.asset.json", "data/Hull.asset.json"]}})");
    assets.Write("data/GunBoatLevelData.asset.json", R"({"type": "LevelData", "fields": {
        "combatDataLevels": ["data/Near.asset.json"], "damageableDataLevels": ["data/Hull.asset.json"]}})");
    assets.Write("data/Route.asset.json",
                 R"({"type": "PatrolCheckpointData", "fields": {"checkpointPositions": [[-8, 0, 8], [0, 0, 14], [-14, 0, 14]]}})");
    assets.Write("templates/Pickup.template.json", R"({"root": {"name": "Pickup", "components": [{"type": "SkillCollectible"}]}})");
    assets.Write("scenes/Fleet.scene.json", R"({"objects": [
      {"name": "Sea", "components": [
        {"type": "NavSurface", "fields": {"size": [40, 40], "agentRadius": 1, "cellSize": 0.5}},
        {"type": "SeaBound", "fields": {"margin": 3}}]},
      {"name": "Player", "position": [-12, 0, -12], "components": [{"type": "PlayerMovement"}]},
      {"name": "Island", "layer": "Obstacle", "position": [10, 0, 0],
       "components": [{"type": "SphereCollider", "fields": {"radius": 4}}]},
      {"name": "Spawner", "position": [0, 0, -14], "components": [{"type": "SkillSpawner", "fields":
        {"timeToWait": 5, "skillCollectible": {"template": "templates/Pickup.template.json"}}}]},
      {"name": "Enemies", "components": [{"type": "EnemyHolder"}], "children": [
        {"name": "One", "position": [-8, 0, 4], "components": [
          {"type": "EnemyExperienceUser", "fields": {"startingLevel": 2}},
          {"type": "UpgradableShip", "fields": {"levelData": "data/RaiderLevelData.asset.json"}},
          {"type": "EnemyHealth"},
          {"type": "EnemyStateMachine", "fields": {"patrolCheckpointData": "data/Route.asset.json"}}]},
        {"name": "Two", "position": [12, 0, -14], "rotation": [0, 90, 0], "components": [
          {"type": "EnemyExperienceUser", "fields": {"startingLevel": 1}},
          {"type": "UpgradableShip", "fields": {"levelData": "data/GunBoatLevelData.asset.json"}},
          {"type": "EnemyHealth"},
          {"type": "EnemyStateMachine"}]}]}
    ]})");
}

bool Same(const kv::Image& image, kv::Vec2 at, MapColour c) {
    const size_t i = (static_cast<size_t>(at.y) * static_cast<size_t>(image.Width()) + static_cast<size_t>(at.x)) * 4;
    const auto& px = image.Pixels();
    return std::abs(px[i] - c.r) <= 2 && std::abs(px[i + 1] - c.g) <= 2 && std::abs(px[i + 2] - c.b) <= 2;
}

std::string Pixel(const kv::Image& image, kv::Vec2 at) {
    const size_t i = (static_cast<size_t>(at.y) * static_cast<size_t>(image.Width()) + static_cast<size_t>(at.x)) * 4;
    const auto& px = image.Pixels();
    return std::to_string(px[i]) + "," + std::to_string(px[i + 1]) + "," + std::to_string(px[i + 2]);
}

TEST(LevelMap, ReadsEveryThingALevelDesignerPlacesAndPaintsItWhereItIs) {
    kv::test::TempFolder assets;
    WriteFleet(assets);
    const auto maps = WriteLevelMaps(assets.Path(), "build_list.json", assets.Path() / "maps");
    kv::Layers::LoadDefaults();
    ASSERT_TRUE(maps.problems.empty()) << maps.problems.front().Text();
    // The start-up scene is no level: one map.
    ASSERT_EQ(maps.written.size(), 1u);
    EXPECT_EQ(maps.written[0].filename(), "Fleet.png");

    // What the map holds, read again from the same scene.
    kv::RegisterEngineTypes();
    std::vector<LevelProblem> problems;
    LevelMap map;
    VisitScenes(assets.Path(), "build_list.json", problems, nullptr,
                [&](int index, const std::string& path, const std::vector<kv::SceneObject*>& roots) {
                    if (index == 1) map = ReadLevelMap(path, roots, assets.Path());
                });
    kv::Layers::LoadDefaults();
    ASSERT_TRUE(problems.empty()) << problems.front().Text();
    EXPECT_EQ(map.title, "Fleet");
    ASSERT_TRUE(map.hasSea);
    EXPECT_EQ(map.seaSize.x, 40);
    EXPECT_EQ(map.boundMargin, 3);
    EXPECT_FALSE(map.water.empty());
    ASSERT_EQ(map.obstacles.size(), 1u);
    EXPECT_EQ(map.obstacles[0].first, "Island");
    ASSERT_TRUE(map.hasPlayer);
    EXPECT_EQ(map.playerStart.x, -12);
    ASSERT_EQ(map.pickups.size(), 1u);
    EXPECT_EQ(map.pickups[0].what, "skill");
    ASSERT_EQ(map.enemies.size(), 2u);
    const MapShip& one = map.enemies[0];
    const MapShip& two = map.enemies[1];
    // The kind is its table's name; the range is that of its starting level's row.
    EXPECT_EQ(one.kind, "Raider");
    EXPECT_EQ(one.level, 2);
    EXPECT_EQ(one.range, 9);
    EXPECT_EQ(one.angle, 40);
    EXPECT_EQ(one.route.size(), 3u);
    EXPECT_EQ(two.kind, "Gun Boat");
    EXPECT_EQ(two.level, 1);
    EXPECT_EQ(two.range, 5);
    EXPECT_TRUE(two.route.empty());
    EXPECT_NEAR(two.forward.x, 1, 1e-4);

    // Where things are painted: the island's middle is land, the water between is the navigation
    // surface, the strip the bake keeps from the island is sea off it, the start and the pickup are theirs.
    MapFrame frame;
    const kv::Image image = DrawLevelMap(map, &frame);
    struct Spot {
        const char* what;
        kv::Vec3 at;
        MapColour colour;
    };
    const Spot spots[] = {
        {"the island", {10, 0, 0}, MapColours::kLand},
        {"open water", {5, 0, -6}, MapColours::kNavWater},
        {"the strip round the island", {14.5f, 0, 0}, MapColours::kSea},
        {"the player's start", {-12, 0, -12}, MapColours::kPlayer},
        {"the skill pickup", {0, 0, -14}, MapColours::kPickup},
        {"beyond the sea", {0, 0, 21.5f}, MapColours::kDeepWater},
    };
    for (const Spot& s : spots) {
        const kv::Vec2 p = frame.PixelOf(s.at);
        EXPECT_TRUE(Same(image, p, s.colour)) << s.what << " at pixel " << p.x << "," << p.y << " is " << Pixel(image, p);
    }
    // The two kinds take two colours, neither the water's.
    const kv::Vec2 a = frame.PixelOf(one.position), b = frame.PixelOf(two.position);
    EXPECT_NE(Pixel(image, a), Pixel(image, b));
    EXPECT_FALSE(Same(image, a, MapColours::kNavWater));
    EXPECT_FALSE(Same(image, b, MapColours::kNavWater));
}

// Every level of the game gets its map, each a whole picture of some size.
TEST(LevelMap, MakesTheMapOfEveryShippedLevel) {
    kv::test::TempFolder out;
    const auto assets = GameSession::DefaultAssetsFolder();
    const auto maps = WriteLevelMaps(assets, "build_list.json", out.Path());
    kv::Layers::LoadDefaults();
    std::string problems;
    for (const auto& p : maps.problems) problems += p.Text() + "\n";
    EXPECT_TRUE(maps.problems.empty()) << problems;
    EXPECT_GE(maps.written.size(), 30u);
    for (const auto& file : maps.written) {
        std::ifstream in(file, std::ios::binary);
        std::string head(8, '\0');
        in.read(head.data(), 8);
        EXPECT_EQ(head, "\x89PNG\r\n\x1a\n") << file;
        // A map of a level is tens of kilobytes; an empty picture compresses to almost nothing.
        EXPECT_GT(std::filesystem::file_size(file), 30000u) << file;
    }
}

}  // namespace
}  // namespace GameCore::Tools
