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
#include "game/progression/crit_upgrade_ui.h"
#include "game/progression/damage_upgrade_ui.h"
#include "game/progression/fire_rate_upgrade_ui.h"
#include "game/progression/hp_upgrade_ui.h"
#include "game/progression/speed_upgrade_ui.h"
#include "game/progression/upgrade_data.h"
#include "game/progression/upgrade_panel_controller.h"
#include "game/progression/upgrade_picker.h"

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
    TypeRegistry::Register<UpgradeData>();
    TypeRegistry::Register<UIUpgradable>();
    TypeRegistry::Register<CritUpgradeUI>();
    TypeRegistry::Register<DamageUpgradeUI>();
    TypeRegistry::Register<FireRateUpgradeUI>();
    TypeRegistry::Register<HPUpgradeUI>();
    TypeRegistry::Register<SpeedUpgradeUI>();
    TypeRegistry::Register<UpgradePanelController>();
    TypeRegistry::Register<UpgradePicker>();
}

}  // namespace GameCore
