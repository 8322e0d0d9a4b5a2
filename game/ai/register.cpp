/*
 * Makes the enemy state machine, the enemy health component and the patrol route asset known to
 * the engine's type registry.
 */
#include "game/ai/register.h"

#include "engine/core/type_registry.h"
#include "game/ai/enemy_health.h"
#include "game/ai/enemy_state_machine.h"
#include "game/ai/patrol_checkpoint_data.h"

namespace GameCore {

void RegisterAiTypes() {
    kv::TypeRegistry::Register<States::EnemyStateMachine>();
    kv::TypeRegistry::Register<EnemyHealth>();
    kv::TypeRegistry::Register<Movement::PatrolCheckpointData>();
}

}  // namespace GameCore
