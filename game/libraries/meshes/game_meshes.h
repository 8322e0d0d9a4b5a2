#pragma once
// The game's low-poly models, made in code and named for MeshRenderer fields: boat, ship, enemy_ship,
// enemy_light_boat, enemy_heavy_ship, enemy_flagship, cannon, cannon_ball, island, rock, crate, buoy, mine, missile. Units are world units (about a metre);
// ships face +z with the waterline at y = 0; parts meant to be recoloured per object (sails, flags) carry
// accent 1, so MeshRenderer::secondColor tints them.

#include <string>
#include <vector>

namespace GameCore {

/// Adds the game's models to the engine's mesh library; every program and test that shows the game's
/// scenes calls it (RegisterGameTypes does).
void RegisterGameMeshes();
/// The names RegisterGameMeshes adds.
const std::vector<std::string>& GameMeshNames();

}  // namespace GameCore
