/*
 * Registers the coin and purchase types, then exposes EarnCoins to scene data together with a
 * check on its argument.
 */
#include "game/economy/register.h"

#include <string>

#include "engine/core/type_registry.h"
#include "game/economy/coin_ui.h"
#include "game/economy/damage_upgrade_button.h"
#include "game/economy/economy_data.h"
#include "game/economy/economy_manager.h"
#include "game/economy/hp_upgrade_button.h"
#include "game/economy/level_reward_label.h"
#include "game/economy/speed_upgrade_button.h"

namespace GameCore {

namespace {
// Gives the reason for refusing an amount: -5 yields "a negative amount (-5) is refused", while 0
// and above yield no text. EarnCoins does not test the sign itself, so a negative amount would
// take coins away.
std::string NotNegative(int amount) { return amount < 0 ? "a negative amount (" + std::to_string(amount) + ") is refused" : ""; }
}  // namespace

void RegisterEconomyTypes() {
    using kv::TypeRegistry;
    using QuenlowGames::Economy::EconomyManager;
    // EconomyData is the one data asset here; the others are components.
    TypeRegistry::Register<EconomyData>();
    TypeRegistry::Register<QuenlowGames::Economy::EconomyManager>();
    TypeRegistry::Register<QuenlowGames::Economy::CoinUI>();
    TypeRegistry::Register<QuenlowGames::Economy::LevelRewardLabel>();
    TypeRegistry::Register<UI::Upgrades::DamageUpgradeButton>();
    TypeRegistry::Register<UI::Upgrades::HpUpgradeButton>();
    TypeRegistry::Register<UI::Upgrades::SpeedUpgradeButton>();
    // What scene data may call: the success button earns the level's reward.
    TypeRegistry::RegisterMethod<EconomyManager>("EarnCoins", &EconomyManager::EarnCoins, NotNegative);
}

}  // namespace GameCore
