#pragma once
// UIPurchasable: a purchase button. Its price grows by the pricing multiplier with every purchase made
// through it, it is clickable only while the balance covers the price, and a purchase spends the coins,
// applies the kind's Buy and saves. Every button refreshes on every spend and earn.

#include <stdexcept>
#include <string>

#include "engine/core/component.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text.h"
#include "game/economy/economy_data.h"

namespace QuenlowGames::Economy {

class EconomyManager;

class UIPurchasable : public kv::Component {
    KV_COMPONENT(UIPurchasable)
public:
    template <class S>
    static void Describe(S& s) {
        s.Field("economyData", &UIPurchasable::economyData);
        s.Field("purchasableButton", &UIPurchasable::purchasableButton);
        s.Field("priceText", &UIPurchasable::priceText);
    }

    /// Purchases made through this button since the scene loaded.
    int Level() const { return level; }
    /// The price last computed (0 shows "MAX").
    int CurrentPrice() const { return currentPrice; }
    /// basePrice + pricingMultiplier x level, the product in single precision rounded half to even.
    static int PriceFor(const EconomyData& data, int level);
    /// The price label's text for a price: "120" (the coin icon sits beside it), or "MAX" for 0.
    static std::string PriceLabel(int price);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

protected:
    /// Applies one purchase to the statistic.
    virtual void Buy() = 0;
    virtual void Save() = 0;
    virtual void Load() = 0;
    bool CheckPurchase();
    void SetUI();
    /// The target of an authored reference; throws std::logic_error naming this button and `what`.
    template <class T>
    T& RequiredRef(const kv::Ref<T>& ref, const char* what) const {
        T* t = ref.Get();
        if (!t) throw std::logic_error(DebugName() + " has no " + what);
        return *t;
    }

    int level = 0;

private:
    void CheckPurchaseAndBuy();
    const EconomyData& Data() const;

    kv::Ref<EconomyData> economyData;
    kv::Ref<kv::UiButton> purchasableButton;
    kv::Ref<kv::UiText> priceText;
    int currentPrice = 0;
    kv::Ref<EconomyManager> economyManager;
};

}  // namespace QuenlowGames::Economy
