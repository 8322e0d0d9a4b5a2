/*
 * Hands the player ship's component types to the engine's TypeRegistry in one call, so a program
 * that wants them needs just RegisterPlayerTypes. The list is written out by hand: a component
 * added for the ship needs its own line here.
 */
#include "game/player/register.h"

#include "engine/core/type_registry.h"
#include "game/player/camera_controller.h"
#include "game/player/movement_clamper.h"
#include "game/player/player_collision.h"
#include "game/player/player_input_handler.h"
#include "game/player/player_movement.h"
#include "game/player/sandal_controller.h"
#include "game/player/sea_bound.h"
#include "game/player/wobbler.h"

namespace GameCore {

void RegisterPlayerTypes() {
    using kv::TypeRegistry;
    TypeRegistry::Register<PlayerInputHandler>();
    TypeRegistry::Register<Movement::PlayerMovement>();
    TypeRegistry::Register<Movement::PlayerCollision>();
    TypeRegistry::Register<Movement::Wobbler>();
    TypeRegistry::Register<SandalController>();
    TypeRegistry::Register<MovementClamper>();
    TypeRegistry::Register<Cam::CameraController>();
    TypeRegistry::Register<Movement::SeaBound>();
}

}  // namespace GameCore
