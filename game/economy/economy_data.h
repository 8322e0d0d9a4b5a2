#pragma once
// EconomyData: the pricing of one purchase button. The first purchase costs basePrice and each purchase
// already made adds pricingMultiplier.

#include <string>

#include "engine/core/data_asset.h"
#include "engine/core/field_error.h"
#include "engine/math/curve.h"

class EconomyData : public kv::DataAsset {
    KV_DATA_ASSET(EconomyData)
public:
    static constexpr const char* MenuPath = "Korvessa/Economy/Economy Data";
    static constexpr const char* DefaultName = "New Economy Data";

    static void Describe(kv::Schema<EconomyData>& s) {
        s.Field("basePrice", &EconomyData::basePrice);
        s.Field("maxUpgradeCount", &EconomyData::maxUpgradeCount);
        s.Field("pricingCurve", &EconomyData::pricingCurve);
        s.Field("pricingMultiplier", &EconomyData::pricingMultiplier);
    }

    /// A negative price would pay the player for buying: refused when the file is read. So is a first
    /// price of 0 with a multiplier: 0 shows "MAX" (not for sale), so the price could never rise.
    void Validate() const {
        kv::RequireNotNegative("basePrice", basePrice);
        kv::RequireNotNegative("pricingMultiplier", pricingMultiplier);
        if (basePrice == 0 && pricingMultiplier > 0) {
            throw kv::FieldError("basePrice", "0 shows \"MAX\" (not for sale) for good, so pricingMultiplier " +
                                                  std::to_string(pricingMultiplier) + " could never apply; give a first price, or 0 for both");
        }
    }

    int BasePrice() const { return basePrice; }
    /// Authored; nothing reads it.
    int MaxUpgradeCount() const { return maxUpgradeCount; }
    /// Authored; nothing reads it.
    const kv::Curve& PricingCurve() const { return pricingCurve; }
    float PricingMultiplier() const { return static_cast<float>(pricingMultiplier); }

    void SetBasePrice(int v) { basePrice = v; }
    void SetPricingMultiplier(int v) { pricingMultiplier = v; }

private:
    int basePrice = 0;
    int maxUpgradeCount = 0;
    kv::Curve pricingCurve;
    int pricingMultiplier = 0;
};
