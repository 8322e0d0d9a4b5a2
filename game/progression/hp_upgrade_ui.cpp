/*
 * Raises the player's maximum health by a fixed whole amount, and moves that maximum between the
 * shared data asset and the save data. Unlike the percentage upgrades, it also heals the live
 * player.
 */
#include "game/progression/hp_upgrade_ui.h"

#include <cstdint>
#include <limits>

#include "engine/core/field_error.h"
#include "engine/core/runtime.h"
#include "game/combat/player_health.h"
#include "game/save_system/save_manager.h"

using QuenlowGames::SaveSystem::SaveManager;

namespace {
// The whole-number sum, stopping at the int range rather than wrapping to a negative maximum.
int SaturatedSum(int a, int b) {
    // Widened before adding, so the sum itself cannot overflow. The upper end is the one to check,
    // since Validate refuses a negative upgradeAmount.
    const int64_t s = static_cast<int64_t>(a) + b;
    return s > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(s);
}
}  // namespace

void HPUpgradeUI::Describe(kv::Schema<HPUpgradeUI>& s) {
    UIUpgradable::Describe(s);
    s.Field("upgradeAmount", &HPUpgradeUI::upgradeAmount);
    s.Field("playerDamageableData", &HPUpgradeUI::playerDamageableData);
}

void HPUpgradeUI::Validate() const { kv::RequireNotNegative("upgradeAmount", upgradeAmount); }

void HPUpgradeUI::OnCreate() {
    UIUpgradable::OnCreate();
    _playerHealth = kv::FindFirst<PlayerHealth>();
    stringType("F0");
}

float HPUpgradeUI::currentValue() const {
    return static_cast<float>(RequiredRef(playerDamageableData, "playerDamageableData").MaxHealth());
}

float HPUpgradeUI::nextValue() const {
    // The same sum as in Upgrade, so the value shown is the one granted.
    return static_cast<float>(SaturatedSum(RequiredRef(playerDamageableData, "playerDamageableData").MaxHealth(), upgradeAmount));
}

void HPUpgradeUI::Upgrade() {
    ::DamageableData& data = RequiredRef(playerDamageableData, "playerDamageableData");
    // The maximum is stored before the heal: 100 with an amount of 20 becomes 120, then Heal
    // receives 20. Without a player the maximum still rises.
    data.SetMaxHealth(SaturatedSum(data.MaxHealth(), upgradeAmount));
    if (PlayerHealth* health = _playerHealth.Get()) health->Heal(upgradeAmount);
    UIUpgradable::Upgrade();
}

void HPUpgradeUI::Save() {
    SaveManager::Data().playerHealth = RequiredRef(playerDamageableData, "playerDamageableData").MaxHealth();
}

void HPUpgradeUI::Load() {
    // Sets the saved total rather than adding to it, so loading twice changes nothing more.
    RequiredRef(playerDamageableData, "playerDamageableData").SetMaxHealth(SaveManager::Data().playerHealth);
}
