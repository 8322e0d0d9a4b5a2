/*
 * Runs the shared life of a purchase button: find the balance, load the statistic, price the next
 * purchase and sell it. Price and affordability are recomputed from level and the coin balance at
 * each refresh and click, so CheckPurchase is the single gate for both the button's state and the
 * sale.
 */
#include "game/economy/ui_purchasable.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/runtime.h"
#include "game/economy/economy_manager.h"

namespace QuenlowGames::Economy {

int UIPurchasable::PriceFor(const EconomyData& data, int purchases) {
    const float product = data.PricingMultiplier() * static_cast<float>(purchases);
    // Base 100 with multiplier 25 after 3 purchases gives 100 + 75 = 175. The sum is held in
    // double so that it can pass the int range and be capped below; converting an oversized value
    // straight to int would be undefined.
    const double price = static_cast<double>(data.BasePrice()) + std::nearbyint(static_cast<double>(product));
    return price >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(price);
}

std::string UIPurchasable::PriceLabel(int price) { return price == 0 ? "MAX" : std::to_string(price); }

const EconomyData& UIPurchasable::Data() const {
    const EconomyData* data = economyData.Get();
    if (!data) throw std::logic_error(DebugName() + " has no economyData");
    return *data;
}

void UIPurchasable::OnCreate() { economyManager = kv::FindFirst<EconomyManager>(); }

void UIPurchasable::OnEnable() {
    if (purchasableButton) purchasableButton->onClick.Subscribe(this, &UIPurchasable::CheckPurchaseAndBuy);
    if (EconomyManager* m = economyManager.Get()) {
        m->onMoneyEarn.Subscribe(this, &UIPurchasable::SetUI);
        m->onMoneySpend.Subscribe(this, &UIPurchasable::SetUI);
    }
}

void UIPurchasable::OnDisable() {
    if (purchasableButton) purchasableButton->onClick.Unsubscribe(this, &UIPurchasable::CheckPurchaseAndBuy);
    if (EconomyManager* m = economyManager.Get()) {
        m->onMoneyEarn.Unsubscribe(this, &UIPurchasable::SetUI);
        m->onMoneySpend.Unsubscribe(this, &UIPurchasable::SetUI);
    }
}

void UIPurchasable::OnStart() {
    Load();
    CheckPurchase();
    SetUI();
}

bool UIPurchasable::CheckPurchase() {
    // Also stores the price, which SetUI displays and CheckPurchaseAndBuy spends, so both must
    // call this first.
    currentPrice = PriceFor(Data(), level);
    const EconomyManager* m = economyManager.Get();
    if (!m) throw std::logic_error(DebugName() + ": no EconomyManager in the scene");
    // A price of 0 shows "MAX": nothing more is for sale there (bought for nothing, it sold without end).
    return currentPrice > 0 && m->Coins() >= currentPrice;
}

void UIPurchasable::SetUI() {
    const bool affordable = CheckPurchase();
    if (purchasableButton) purchasableButton->SetInteractable(affordable);
    if (priceText) priceText->SetText(PriceLabel(currentPrice));
}

void UIPurchasable::CheckPurchaseAndBuy() {
    if (!CheckPurchase()) return;
    // Spending raises onMoneySpend, which runs SetUI on this button while level is still the old
    // one. The SetUI after Buy then shows the next price: with base 100 and multiplier 50, the
    // label goes from 100 to 150.
    economyManager->SpendCoins(currentPrice);
    ++level;
    Buy();
    SetUI();
    Save();
}

}  // namespace QuenlowGames::Economy
