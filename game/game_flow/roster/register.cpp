/*
 * Registers the roster's three components by type alone; unlike the game flow's registration, it
 * names no methods for buttons to call.
 */
#include "game/game_flow/roster/register.h"

#include "engine/core/type_registry.h"
#include "game/game_flow/roster/enemies_left_label.h"
#include "game/game_flow/roster/enemy_holder.h"
#include "game/game_flow/roster/start_menu_info.h"

namespace GameCore {

void RegisterRosterTypes() {
    kv::TypeRegistry::Register<EnemyHolder>();
    kv::TypeRegistry::Register<StartMenuInfo>();
    kv::TypeRegistry::Register<EnemiesLeftLabel>();
}

}  // namespace GameCore
