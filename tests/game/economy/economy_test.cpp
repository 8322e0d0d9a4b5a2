// The coin balance, the purchase buttons and the counter, on a shop loaded from data files.

#include <gtest/gtest.h>

#include <vector>

#include "tests/game/economy/shop_fixture.h"
#include "tests/support/refused_file.h"

namespace GameCore::test {
namespace {

using QuenlowGames::Economy::UIPurchasable;

// The price grows in a straight line: the base plus the multiplier times the purchases made, so
// 100 and 50 give 100 + 50 x 2 = 200 after two. The multiplier is an added step, not a factor on
// the last price.
TEST(PriceTest, GrowsByTheMultiplierPerPurchaseWithTheProductInSinglePrecision) {
    struct Case {
        int basePrice, multiplier, purchases, price;
    };
    const std::vector<Case> cases = {
        {100, 50, 0, 100}, {100, 50, 1, 150}, {100, 50, 2, 200}, {0, 0, 7, 0},
        // 16777217 has no float: the product rounds to the float below, as players of the design see it.
        {0, 16777217, 1, 16777216}, {5, 3, 1000, 3005},
    };
    for (const auto& c : cases) {
        EconomyData data;
        data.SetBasePrice(c.basePrice);
        data.SetPricingMultiplier(c.multiplier);
        EXPECT_EQ(UIPurchasable::PriceFor(data, c.purchases), c.price) << c.basePrice << " + " << c.multiplier << " x " << c.purchases;
    }
    EXPECT_EQ(UIPurchasable::PriceLabel(120), "120");
    EXPECT_EQ(UIPurchasable::PriceLabel(0), "MAX");
}

// Three purchases cost 100 + 150 + 200 = 450. Hp keeps its first price because each button counts
// its own purchases and has its own price file.
TEST_F(ShopTest, PricesRiseWithEachPurchaseAtOneButtonOnly) {
    Open(1000);
    std::vector<std::string> labels;
    for (int i = 0; i < 3; ++i) {
        // Read before the click, so each label is the price that this click pays.
        labels.push_back(PriceLabel("Damage"));
        Clickable("Damage").Click();
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"100", "150", "200"}));
    EXPECT_EQ(Economy().Coins(), 1000 - 450);
    EXPECT_EQ(Button("Damage").Level(), 3);
    EXPECT_EQ(PriceLabel("Hp"), "100");
    // Damage starts at 10 and gains 1 per purchase; the data asset and the save record must agree
    // on the result.
    EXPECT_FLOAT_EQ(Combat().Damage(), 13);
    EXPECT_FLOAT_EQ(Record().playerDamage, 13);
}

TEST_F(ShopTest, ExactBalanceBuysAndEveryButtonGreysOutAfterwards) {
    // Has to come before Open, which loads the price files.
    SetPrices("Damage", 150, 10);
    Open(150);
    ASSERT_TRUE(Clickable("Damage").Interactable());
    ASSERT_TRUE(Clickable("Hp").Interactable());
    int spends = 0;
    int recordDuringSpend = -1;
    std::string labelDuringSpend;
    // Subscribed after Open, so the counter's listener, added while the shop was set up, runs
    // ahead of this one. It captures the middle of a purchase: the balance is already 0 while the
    // record still holds 150.
    Economy().onMoneySpend.Subscribe([&] {
        ++spends;
        recordDuringSpend = Record().coins;
        labelDuringSpend = CoinLabel();
    });
    Clickable("Damage").Click();
    EXPECT_EQ(spends, 1);
    EXPECT_EQ(Economy().Coins(), 0);
    EXPECT_EQ(recordDuringSpend, 150) << "listeners run before the record follows";
    EXPECT_EQ(labelDuringSpend, "0") << "the counter subscribed first and already shows the new balance";
    EXPECT_EQ(Record().coins, 0);
    EXPECT_EQ(CoinLabel(), "0");
    EXPECT_EQ(PriceLabel("Damage"), "160");
    // Hp costs 100 and was affordable at 150, so its button has to react to a purchase made at
    // another one.
    for (const char* b : {"Damage", "Hp", "Speed"}) EXPECT_FALSE(Clickable(b).Interactable()) << b;
}

// The balance is one coin short of the price of 100. The click is sent although the button is not
// interactable, and the balance, the health and the purchase count must all stay put.
TEST_F(ShopTest, AClickWhileShortChangesNothing) {
    Open(99);
    ASSERT_FALSE(Clickable("Hp").Interactable());
    Clickable("Hp").Click();
    EXPECT_EQ(Economy().Coins(), 99);
    EXPECT_EQ(Health().MaxHealth(), 100);
    EXPECT_EQ(Button("Hp").Level(), 0);
}

// "MAX" means nothing more is for sale: bought for nothing, the button sold without end (damage 10 became
// 12865 in one visit while the bot never left the panel).
TEST_F(ShopTest, APriceOfNothingShowsMaxAndIsNotForSale) {
    SetPrices("Speed", 0, 0);
    Open(500);
    EXPECT_EQ(PriceLabel("Speed"), "MAX");
    EXPECT_FALSE(Clickable("Speed").Interactable());
    for (int i = 0; i < 5; ++i) Clickable("Speed").Click();
    EXPECT_EQ(Economy().Coins(), 500);
    EXPECT_FLOAT_EQ(Movement().Speed(), 5);
    EXPECT_EQ(Button("Speed").Level(), 0);
    EXPECT_TRUE(Clickable("Damage").Interactable()) << "the other buttons still sell";
}

TEST_F(ShopTest, EachButtonRaisesItsStatisticAndSavesTheStatisticItself) {
    Open(1000);
    Clickable("Hp").Click();
    Clickable("Speed").Click();
    EXPECT_EQ(Health().MaxHealth(), 200);
    // The record holds the resulting statistic, 100 + 100 = 200, not the number of purchases that
    // led to it.
    EXPECT_EQ(Record().playerHealth, 200);
    EXPECT_FLOAT_EQ(Movement().Speed(), 5.25f);
    EXPECT_FLOAT_EQ(Record().playerSpeed, 5.25f);
    EXPECT_EQ(PriceLabel("Speed"), "150");
    EXPECT_EQ(Economy().Coins(), 800);
    EXPECT_EQ(Record().coins, 800);
}

TEST_F(ShopTest, ButtonsStartFromTheSavedStatisticsWithTheirCountsAtZero) {
    // Set before Open, since the buttons take up the saved values as they start; these win over
    // the 100 health and 10 damage in the asset files.
    Record().playerHealth = 400;
    Record().playerSpeed = 6.5f;
    Record().playerDamage = 12;
    Open(1000);
    EXPECT_EQ(Health().MaxHealth(), 400);
    EXPECT_FLOAT_EQ(Combat().Damage(), 12);
    EXPECT_FLOAT_EQ(Movement().Speed(), 6.5f);
    // Raised statistics do not bring back purchase counts, so each price is the base price again.
    for (const char* b : {"Damage", "Hp", "Speed"}) EXPECT_EQ(PriceLabel(b), "100") << b;
}

// 2147483647 is the largest 32-bit int, so adding the upgrade's 100 would overflow; the sum stops
// at the limit in both the asset and the record.
TEST_F(ShopTest, AHullBoughtAtTheLargestSavedHealthStaysThereInsteadOfWrapping) {
    Record().playerHealth = 2147483647;
    Open(1000);
    Clickable("Hp").Click();
    EXPECT_EQ(Health().MaxHealth(), 2147483647);
    EXPECT_EQ(Record().playerHealth, 2147483647);
}

TEST_F(ShopTest, EarningRaisesTheEventAndSavesAndTheBalanceNeverWraps) {
    Open(10);
    int earns = 0;
    Economy().onMoneyEarn.Subscribe([&] { ++earns; });
    Economy().EarnCoins(140);
    EXPECT_EQ(earns, 1);
    EXPECT_EQ(Record().coins, 150);
    EXPECT_EQ(CoinLabel(), "150");
    EXPECT_TRUE(Clickable("Damage").Interactable());
    // 150 plus the largest int is out of range, so the balance stops at that limit.
    Economy().EarnCoins(2147483647);
    EXPECT_EQ(Economy().Coins(), 2147483647);
}

}  // namespace
}  // namespace GameCore::test

namespace GameCore::test {
namespace {

TEST(EconomyDataTest, NegativeOrNonFiniteAmountsAreRefusedAtLoadNamingFileAndField) {
    kv::RegisterEngineTypes();
    RegisterGameTypes();
    struct Case {
        const char* file;
        std::string text;
        std::vector<std::string> pieces;
    };
    // Wraps one component in an object named Buy, the name some of the errors are expected to give
    // back.
    auto button = [](const std::string& type, const std::string& fields) {
        return R"({"root": {"name": "Buy", "components": [{"type": ")" + type + R"(", "fields": {)" + fields + "}}]}}";
    };
    // 1e999 is beyond a double, so the JSON parser itself refuses it; that case expects the file
    // and the parser's words but no field name. The last case has its negative amount in a click's
    // argument instead of an upgrade.
    const std::vector<Case> cases = {
        {"data/Price.asset.json", R"({"type": "EconomyData", "fields": {"basePrice": -1}})", {"data/Price.asset.json", "field 'basePrice'", "0 or more"}},
        {"data/Price.asset.json", R"({"type": "EconomyData", "fields": {"basePrice": 10, "pricingMultiplier": -5}})",
         {"field 'pricingMultiplier'", "found -5"}},
        {"templates/Hp.template.json", button("HpUpgradeButton", R"("upgradeAmount": -100)"),
         {"templates/Hp.template.json", "object 'Buy'", "field 'upgradeAmount'"}},
        {"templates/Speed.template.json", button("SpeedUpgradeButton", R"("upgradeAmount": 1e999)"), {"templates/Speed.template.json", "number overflow"}},
        {"templates/Card.template.json", button("DamageUpgradeUI", R"("upgradeAmount": -2)"), {"object 'Buy'", "field 'upgradeAmount'"}},
        {"templates/Card.template.json", button("CritUpgradeUI", R"("upgradeAmount": -0.5)"), {"field 'upgradeAmount'"}},
        {"templates/Earn.template.json", R"({"root": {"name": "Panel", "components": [{"type": "EconomyManager", "id": "economy"},
            {"type": "UiButton", "fields": {"clickActions": [{"target": {"ref": "economy"}, "method": "EarnCoins", "intArgument": -50}]}}]}})",
         {"templates/Earn.template.json", "object 'Panel'", "field 'clickActions[0].intArgument'", "negative amount (-50)"}},
    };
    // Each case gets a new folder and database, as several cases use the same file name.
    for (const auto& c : cases) {
        kv::test::TempFolder files;
        files.Write(c.file, c.text);
        kv::AssetDatabase db(files.Path());
        const auto refusal = kv::test::RefusalOf(db, c.file);
        // A file that loads gets this text, which contains none of the pieces, so the case fails
        // with a readable message.
        const std::string error = refusal ? refusal->message : "(loaded)";
        for (const auto& piece : c.pieces) EXPECT_NE(error.find(piece), std::string::npos) << c.text << "\n  " << error;
    }
}

}  // namespace
}  // namespace GameCore::test
