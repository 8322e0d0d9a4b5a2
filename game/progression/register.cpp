#include "game/progression/register.h"

#include "engine/core/type_registry.h"
#include "game/progression/basic_ship.h"
#include "game/progression/enemy_experience_user.h"
#include "game/progression/experience_user.h"
#include "game/progression/level_data.h"
#include "game/progression/level_requirement.h"
#include "game/progression/player_experience_user.h"
#include "game/progression/player_model_changer.h"
#include "game/progression/player_ship_presenter.h"
#include "game/progression/ship_presenter.h"
#include "game/progression/upgradable_ship.h"

namespace GameCore {

void RegisterProgressionTypes() {
    using kv::TypeRegistry;
    TypeRegistry::Register<LevelSystem::LevelRequirement>();
    TypeRegistry::Register<LevelData>();
    TypeRegistry::Register<LevelSystem::BasicShip>();
    TypeRegistry::Register<LevelSystem::ExperienceUser>();
    TypeRegistry::Register<LevelSystem::EnemyExperienceUser>();
    TypeRegistry::Register<PlayerExperienceUser>();
    TypeRegistry::Register<LevelSystem::UpgradableShip>();
    TypeRegistry::Register<PlayerModelChanger>();
    TypeRegistry::Register<Ship::ShipPresenter>();
    TypeRegistry::Register<Ship::PlayerShipPresenter>();
}

}  // namespace GameCore
