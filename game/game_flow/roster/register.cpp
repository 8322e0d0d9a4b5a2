#include "game/game_flow/roster/register.h"

#include "engine/core/type_registry.h"
#include "game/game_flow/roster/enemy_holder.h"

namespace GameCore {

void RegisterRosterTypes() { kv::TypeRegistry::Register<EnemyHolder>(); }

}  // namespace GameCore
