/*
 * Registers SaveController with the type registry, so data files can name it.
 */
#include "game/save_system/register.h"

#include "engine/core/type_registry.h"
#include "game/save_system/save_controller.h"

namespace QuenlowGames::SaveSystem {

void RegisterSaveSystemTypes() { kv::TypeRegistry::Register<SaveController>(); }

}  // namespace QuenlowGames::SaveSystem
