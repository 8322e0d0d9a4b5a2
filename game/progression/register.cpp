/*
 * Hands the progression types to the engine's TypeRegistry in one function, so that data files can
 * refer to them by name. The list covers data assets, experience users, ship components, interface
 * widgets and upgrade cards. Base classes such as ExperienceUser, ShipPresenter and UIUpgradable
 * stand before the types derived from them. A new type needs its header included above and its own
 * line in the function.
 */
#include "game/progression/register.h"

#include "engine/core/type_registry.h"
#include "game/progression/basic_ship.h"
#include "game/progression/enemy_experience_user.h"
#include "game/progression/experience_user.h"
#include "game/progression/level_data.h"
#include "game/progression/level_text_controller.h"
#include "game/progression/level_up_floating_text.h"
#include "game/progression/level_up_particle_controller.h"
#include "game/progression/level_requirement.h"
#include "game/progression/percent_upgrade_ui.h"
#include "game/progression/player_experience_user.h"
#include "game/progression/player_model_changer.h"
#include "game/progression/player_ship_presenter.h"
#include "game/progression/ship_presenter.h"
#include "game/progression/upgradable_ship.h"
#include "game/progression/xp_bar_controller.h"
#include "game/progression/xp_image.h"
#include "game/progression/xp_tween.h"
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
    // Registered apart from its base, although its Describe only forwards to the base's: it takes
    // the same authored fields but behaves differently at run time. PlayerShipPresenter follows
    // the same pattern.
    TypeRegistry::Register<PlayerExperienceUser>();
    TypeRegistry::Register<LevelSystem::UpgradableShip>();
    TypeRegistry::Register<PlayerModelChanger>();
    TypeRegistry::Register<Ship::ShipPresenter>();
    TypeRegistry::Register<Ship::PlayerShipPresenter>();
    TypeRegistry::Register<XPImage>();
    TypeRegistry::Register<XPTween>();
    TypeRegistry::Register<LevelSystem::UI::XpBarController>();
    TypeRegistry::Register<LevelSystem::UI::LevelTextController>();
    TypeRegistry::Register<LevelUpFloatingText>();
    TypeRegistry::Register<LevelUpParticleController>();
    TypeRegistry::Register<UpgradeData>();
    // This type and PercentUpgradeUI are abstract, with pure virtual functions left open, so no
    // object of either can exist by itself; the concrete cards follow.
    TypeRegistry::Register<UIUpgradable>();
    TypeRegistry::Register<PercentUpgradeUI>();
    TypeRegistry::Register<CritUpgradeUI>();
    TypeRegistry::Register<DamageUpgradeUI>();
    TypeRegistry::Register<FireRateUpgradeUI>();
    // Unlike the percentage cards, this one and SpeedUpgradeUI derive straight from UIUpgradable
    // and add a fixed amount.
    TypeRegistry::Register<HPUpgradeUI>();
    TypeRegistry::Register<SpeedUpgradeUI>();
    TypeRegistry::Register<UpgradePanelController>();
    TypeRegistry::Register<UpgradePicker>();
}

}  // namespace GameCore
