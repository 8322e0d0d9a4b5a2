#pragma once
// EconomyManager: the coin balance. Read from the save record at creation and written back after every
// spend and earn; the purchase buttons and the coin counters use the first one in the scene.

#include "engine/core/component.h"
#include "engine/events/event.h"

namespace QuenlowGames::Economy {

class EconomyManager : public kv::Component {
    KV_COMPONENT(EconomyManager)
public:
    int Coins() const { return coins_; }

    /// Raised after every spend, with the new balance already in Coins and the old one still in the record.
    kv::Event<> onMoneySpend;
    /// Raised after every earn, likewise.
    kv::Event<> onMoneyEarn;

    /// Takes `amount` off, raises onMoneySpend, saves. Unchecked: the buttons spend only what is covered.
    void SpendCoins(int amount);
    /// Adds `amount` (the balance stops at the largest int), raises onMoneyEarn, saves. Scene data calls it
    /// through a button's click action, whose argument is refused at load when negative.
    void EarnCoins(int amount);

    /// Load: Coins = the record's coins.
    void OnCreate() override;

private:
    void Load();
    void Save();

    int coins_ = 0;
};

}  // namespace QuenlowGames::Economy
