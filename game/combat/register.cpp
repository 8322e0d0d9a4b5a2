/*
 * Hands the combat data assets and components to the type registry, one Register call per type,
 * and keeps no state of its own. The kill-reward and pickup components are not covered here:
 * RegisterRewardTypes adds them and has to be called separately.
 */
#include "game/combat/register.h"

#include "engine/core/type_registry.h"
#include "game/combat/cannon.h"
#include "game/combat/cannon_ball.h"
#include "game/combat/cannon_ball_pool.h"
#include "game/combat/damageable_data.h"
#include "game/combat/health.h"
#include "game/combat/player_combat_controller.h"
#include "game/combat/player_health.h"
#include "game/combat/ship_combat_data.h"

namespace GameCore {

void RegisterCombatTypes() {
    using kv::TypeRegistry;
    TypeRegistry::Register<DamageableData>();
    TypeRegistry::Register<ShipCombatData>();
    TypeRegistry::Register<Combat::Health>();
    TypeRegistry::Register<PlayerHealth>();
    TypeRegistry::Register<Combat::PlayerCombatController>();
    TypeRegistry::Register<Combat::Cannon>();
    TypeRegistry::Register<Combat::CannonBall>();
    TypeRegistry::Register<Pools::CannonBallPool>();
}

}  // namespace GameCore
