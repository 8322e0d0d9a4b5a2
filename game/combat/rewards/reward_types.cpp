/*
 * Registers both kill behaviours, the experience box and the player's magnet with the type
 * registry, apart from the weapon and health types that RegisterCombatTypes handles.
 */
#include "game/combat/rewards/reward_types.h"

#include "engine/core/type_registry.h"
#include "game/combat/rewards/box_collectible.h"
#include "game/combat/rewards/enemy_kill_behaviour.h"
#include "game/combat/rewards/kill_behaviour.h"
#include "game/combat/rewards/player_collector.h"

void RegisterRewardTypes() {
    kv::TypeRegistry::Register<KillBehaviour>();
    kv::TypeRegistry::Register<EnemyKillBehaviour>();
    kv::TypeRegistry::Register<BoxCollectible>();
    kv::TypeRegistry::Register<PlayerCollector>();
}
