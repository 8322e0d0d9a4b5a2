#pragma once
// The level maps behind korvessa-check --map: each level of the build list seen from above, drawn from the
// scene as the game builds it (no graphics device): the sea and its bound, the rocks and islands, the
// navigation surface the enemies sail, the player's start, every enemy with its kind, level, patrol route
// and firing range, and the pickups, with a legend and a scale.

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "engine/render/image.h"
#include "game/tools/level_checker.h"
#include "game/tools/map_canvas.h"

namespace GameCore::Tools {

struct MapShip {
    std::string object;  // its path in the scene
    /// From its table of levels: "LightBoatLevelData" is a "Light Boat".
    std::string kind;
    int level = 0;
    kv::Vec3 position{}, forward{0, 0, 1};
    /// The checkpoints it patrols, in order (it goes round them); empty: it holds its place.
    std::vector<kv::Vec3> route;
    /// Of its starting level's combat data; 0 when the table lacks that level.
    float range = 0, angle = 0;
};

struct MapPickup {
    std::string object;
    std::string what;  // "skill", "experience"
    kv::Vec3 position{};
};

/// What a level's map shows, read from its built scene.
struct LevelMap {
    std::string scene;  // as the build list names it
    std::string title;  // the file's name and the level's own name, if the scene gives one
    bool hasSea = false;
    kv::Vec3 seaCentre{};
    kv::Vec2 seaSize{};
    float boundMargin = 0;  // how far inside the edge the player's ship is held; 0 without a SeaBound
    std::vector<std::pair<std::string, std::vector<kv::Vec2>>> obstacles;  // object path, outline (x, z)
    std::vector<std::array<kv::Vec3, 3>> water;                            // the navigation surface
    bool hasPlayer = false;
    kv::Vec3 playerStart{}, playerForward{0, 0, 1};
    std::vector<MapShip> enemies;
    std::vector<MapPickup> pickups;
};

/// Reads the map of a scene built from `roots` (detached, not created). Its navigation surface takes the
/// stored bake beside the scene when it still fits, else is baked here. Throws std::runtime_error when
/// the surface cannot be baked.
LevelMap ReadLevelMap(const std::string& scene, const std::vector<kv::SceneObject*>& roots,
                      const std::filesystem::path& assets);

/// Where the world lies in a map's picture.
struct MapFrame {
    kv::Vec2 worldMin{};  // (x, z) of the picture's bottom left corner of the map
    kv::Vec2 origin{};    // the map's top left pixel
    float scale = 1;      // pixels per world unit
    float height = 0;     // the map's height in pixels
    kv::Vec2 PixelOf(kv::Vec3 p) const {
        return {origin.x + (p.x - worldMin.x) * scale, origin.y + height - (p.z - worldMin.y) * scale};
    }
};

/// What the maps paint things in (the enemies take one colour per kind).
namespace MapColours {
inline constexpr MapColour kDeepWater{14, 42, 66};
inline constexpr MapColour kSea{27, 82, 122};
inline constexpr MapColour kNavWater{44, 118, 160};
inline constexpr MapColour kLand{176, 152, 112};
inline constexpr MapColour kPlayer{70, 220, 110};
inline constexpr MapColour kPickup{255, 214, 64};
}  // namespace MapColours

/// The picture of a map; `frame` (if given) gets where the world lies in it. Throws std::runtime_error
/// when the font cannot be found.
kv::Image DrawLevelMap(const LevelMap& map, MapFrame* frame = nullptr);

struct LevelMapsResult {
    std::vector<std::filesystem::path> written;  // one PNG per playable level, in build list order
    std::vector<LevelProblem> problems;          // levels that could not be read or written
};

/// Writes `outDir`/<scene name>.png for every playable level of the build list (creating the folder).
LevelMapsResult WriteLevelMaps(const std::filesystem::path& assets, const std::string& buildList,
                               const std::filesystem::path& outDir);

}  // namespace GameCore::Tools
