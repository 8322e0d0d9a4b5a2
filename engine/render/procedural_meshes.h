#pragma once
// The game's built-in low-poly meshes, made in code and named for MeshRenderer fields:
//   water, boat, ship, enemy_ship, cannon, cannon_ball, island, rock, crate, buoy, mine, missile,
//   cube, sphere, plane.
// Units are world units (about a metre); ships face +z with the waterline at y = 0; parts meant to be
// recoloured per object (sails, flags) carry accent 1, so MeshRenderer::secondColor tints them.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/mesh.h"

namespace kv {

class ProceduralMeshes {
public:
    /// A new mesh of that name, or null when there is no such built-in mesh.
    static std::shared_ptr<Mesh> Build(std::string_view name);
    static const std::vector<std::string>& Names();
};

}  // namespace kv
