/*
 * Holds the coin balance and mirrors it in the save record. Each change is clamped, then
 * announced, then saved, so handlers must read Coins and not the record.
 */
#include "game/economy/economy_manager.h"

#include <cstdint>
#include <limits>

#include "game/save_system/save_manager.h"

namespace QuenlowGames::Economy {
namespace {
// A balance can neither wrap round past the int range nor be driven below it.
int Clamped(int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
}  // namespace

void EconomyManager::OnCreate() { Load(); }

void EconomyManager::SpendCoins(int amount) {
    // A balance of 10 less 15 becomes -5; the clamp only guards the int range.
    coins_ = Clamped(static_cast<int64_t>(coins_) - amount);
    onMoneySpend.Raise();
    Save();
}

void EconomyManager::EarnCoins(int amount) {
    // Widened before adding, since 2147483647 + 1 would overflow an int.
    coins_ = Clamped(static_cast<int64_t>(coins_) + amount);
    onMoneyEarn.Raise();
    Save();
}

void EconomyManager::Load() { coins_ = SaveSystem::SaveManager::Data().coins; }

void EconomyManager::Save() { SaveSystem::SaveManager::Data().coins = coins_; }

}  // namespace QuenlowGames::Economy
