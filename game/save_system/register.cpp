/*
 * Enters the two scene components of saving in the engine's type registry; SavedData, their plain
 * record, is not among them.
 */
#include "game/save_system/register.h"

#include "engine/core/type_registry.h"
#include "game/save_system/save_controller.h"
#include "game/save_system/save_notice.h"

namespace QuenlowGames::SaveSystem {

void RegisterSaveSystemTypes() {
    kv::TypeRegistry::Register<SaveController>();
    kv::TypeRegistry::Register<SaveNotice>();
}

}  // namespace QuenlowGames::SaveSystem
