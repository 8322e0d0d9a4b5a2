#include "game/economy/register.h"

#include "engine/core/type_registry.h"
#include "game/economy/coin_ui.h"
#include "game/economy/damage_upgrade_button.h"
#include "game/economy/economy_data.h"
#include "game/economy/economy_manager.h"
#include "game/economy/hp_upgrade_button.h"
#include "game/economy/speed_upgrade_button.h"

namespace GameCore {

void RegisterEconomyTypes() {
    using kv::TypeRegistry;
    TypeRegistry::Register<EconomyData>();
    TypeRegistry::Register<QuenlowGames::Economy::EconomyManager>();
    TypeRegistry::Register<QuenlowGames::Economy::CoinUI>();
    TypeRegistry::Register<UI::Upgrades::DamageUpgradeButton>();
    TypeRegistry::Register<UI::Upgrades::HpUpgradeButton>();
    TypeRegistry::Register<UI::Upgrades::SpeedUpgradeButton>();
}

}  // namespace GameCore
