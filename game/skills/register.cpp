/*
 * Enters the skill assets and components in the type registry, which lets data files refer to them
 * by name. Call it before reading files that use these types.
 */
#include "game/skills/register.h"

#include "engine/core/type_registry.h"
#include "game/skills/dash_behaviour.h"
#include "game/skills/mine.h"
#include "game/skills/mine_behaviour.h"
#include "game/skills/missile_behaviour.h"
#include "game/skills/missile_projectile.h"
#include "game/skills/player_skill_indicator.h"
#include "game/skills/random_skill_picker.h"
#include "game/skills/skill_button_controller.h"
#include "game/skills/skill_collectible.h"
#include "game/skills/skill_data.h"
#include "game/skills/skill_spawner.h"
#include "game/skills/skill_user.h"

void RegisterSkillTypes() {
    using kv::TypeRegistry;
    // A new skill kind needs its own line here. SkillBehaviour has none: it is abstract, so no
    // object of it can be created.
    TypeRegistry::Register<SkillData>();
    TypeRegistry::Register<DashBehaviour>();
    TypeRegistry::Register<MineBehaviour>();
    TypeRegistry::Register<MissileBehaviour>();
    TypeRegistry::Register<SkillUser>();
    TypeRegistry::Register<SkillCollectible>();
    TypeRegistry::Register<SkillSpawner>();
    TypeRegistry::Register<RandomSkillPicker>();
    TypeRegistry::Register<Mine>();
    TypeRegistry::Register<MissileProjectile>();
    TypeRegistry::Register<SkillButtonController>();
    TypeRegistry::Register<PlayerSkillIndicator>();
}
