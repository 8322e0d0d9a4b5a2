#pragma once
// NavigationBaker: turns a NavSurface and the obstacle colliders around it into a NavMesh (Recast
// underneath). Installed on a scene manager it gives every surface of a scene its mesh on the loader
// thread, before the scene is activated: the one stored beside the scene (NavBakeStore), or a fresh bake
// with a warning when that is stale or missing.

#include <memory>
#include <vector>

#include "engine/math/layer_bits.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace kv {

class NavMesh;
class NavSurface;
class SceneManager;
class SceneObject;

/// A convex outline in (x, z), world units.
using NavFootprint = std::vector<Vec2>;

/// All a bake reads, in world space.
struct NavBakeInput {
    Vec3 center{};  // the middle of the water quad; its y is the water's height
    Vec2 size{120, 120};
    float agentRadius = 1.2f;
    float cellSize = 0.3f;
    std::vector<NavFootprint> footprints;
};

class NavigationBaker {
public:
    /// Adds the meshes to the scenes that `scenes` builds. Call once per scene manager.
    static void Install(SceneManager& scenes);

    /// Bakes every NavSurface under `roots` (inactive ones too) against the colliders under the same
    /// roots. Works on detached trees. Throws std::runtime_error naming the surface's object on failure.
    static void BakeSurfaces(const std::vector<SceneObject*>& roots);
    static void BakeSurface(NavSurface& surface, const std::vector<SceneObject*>& roots);
    /// What a bake of `surface` among `roots` reads.
    static NavBakeInput InputOf(const NavSurface& surface, const std::vector<SceneObject*>& roots);

    /// Footprints of the solid (non-trigger) colliders on `layers` that are enabled on objects active in
    /// their tree: boxes as their turned outline, balls and capsules as 12-sided outlines around them.
    static std::vector<NavFootprint> Footprints(const std::vector<SceneObject*>& roots, LayerBits layers);

    /// Throws std::runtime_error for a degenerate input or when nothing walkable remains.
    static std::shared_ptr<const NavMesh> Bake(const NavBakeInput& input);
    /// A mesh from Detour tile data that a bake made. Throws std::runtime_error when Detour refuses it.
    static std::shared_ptr<const NavMesh> FromTileData(const std::vector<unsigned char>& data);
    /// The tile data of a baked mesh, for storing.
    static std::vector<unsigned char> TileData(const NavMesh& mesh);
};

}  // namespace kv
