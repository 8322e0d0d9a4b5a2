/*
 * Registers the sinking and pickup components; EnemyKillBehaviour has an entry beside its base
 * because it describes two more fields, boxToDrop and droppedXpValue.
 */
#include "game/combat/reward_types.h"

#include "engine/core/type_registry.h"
#include "game/combat/box_collectible.h"
#include "game/combat/enemy_kill_behaviour.h"
#include "game/combat/kill_behaviour.h"
#include "game/combat/player_collector.h"

void RegisterRewardTypes() {
    kv::TypeRegistry::Register<KillBehaviour>();
    kv::TypeRegistry::Register<EnemyKillBehaviour>();
    kv::TypeRegistry::Register<BoxCollectible>();
    kv::TypeRegistry::Register<PlayerCollector>();
}
