/*
 * Writes a shop as JSON files into a temporary folder, loads it through the real asset database
 * and gives tests short ways to reach the live objects. The constructor lays down default files
 * and a matching save record; a test may then change prices or the record, and Open builds the
 * scene from them. The lookups for buttons, labels and assets need Open to have run, because the
 * database and the scene objects do not exist earlier. The save record is static state that
 * outlives a test, so it is reset both before and after each one.
 */
#pragma once
// A small shop built from data files: the coin owner, a counter, the three purchase buttons, and the
// player's movement and data assets that the purchases raise. Prices are set per test.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text.h"
#include "game/combat/damageable_data.h"
#include "game/combat/ship_combat_data.h"
#include "game/economy/coin_ui.h"
#include "game/economy/economy_manager.h"
#include "game/economy/ui_purchasable.h"
#include "game/player/player_movement.h"
#include "engine/engine_types.h"
#include "game/register_types.h"
#include "game/save_system/save_manager.h"
#include "tests/support/temp_assets.h"
#include "tests/support/test_world.h"

namespace GameCore::test {

// Builds the JSON of one purchase button. The name ties the parts together: Hp gives an object
// with id Hp, a price text with id HpPrice and the price file data/Hp.asset.json. `extra` is
// pasted in after the last field, so it must be empty or begin with a comma.
inline std::string ShopButton(const std::string& type, const std::string& name, const std::string& extra) {
    return R"({"name": ")" + name + R"(", "id": ")" + name + R"(", "components": [
        {"type": "UiButton"},
        {"type": ")" + type + R"(", "fields": {"economyData": "data/)" + name + R"(.asset.json",
            "purchasableButton": {"ref": ")" + name + R"("}, "priceText": {"ref": ")" + name + R"(Price"})" + extra + R"(}}],
      "children": [{"name": "Price", "id": ")" + name + R"(Price", "components": [{"type": "UiText"}]}]})";
}

class ShopTest : public ::testing::Test {
protected:
    ShopTest() {
        kv::RegisterEngineTypes();
        RegisterGameTypes();
        QuenlowGames::SaveSystem::SaveManager::ResetForTests();
        files.Write("data/PlayerCombat.asset.json", R"({"type": "ShipCombatData", "fields": {"damage": 10}})");
        files.Write("data/PlayerHealth.asset.json", R"({"type": "DamageableData", "fields": {"maxHealth": 100}})");
        SetPrices("Damage", 100, 50);
        SetPrices("Hp", 100, 50);
        SetPrices("Speed", 100, 50);
        // These match the damage and health files above and the speed of 5 in the scene, so a shop
        // opened without changes starts with record and data in agreement.
        auto& record = QuenlowGames::SaveSystem::SaveManager::Data();
        record.playerDamage = 10;
        record.playerHealth = 100;
        record.playerSpeed = 5;
    }
    ~ShopTest() override { QuenlowGames::SaveSystem::SaveManager::ResetForTests(); }

    // Replaces the button's whole price file. Call it before Open, which is what loads the prices.
    void SetPrices(const std::string& button, int basePrice, int multiplier) {
        files.Write("data/" + button + ".asset.json", R"({"type": "EconomyData", "fields": {"basePrice": )" +
                                                          std::to_string(basePrice) + R"(, "pricingMultiplier": )" +
                                                          std::to_string(multiplier) + "}}");
    }

    /// Loads the shop with `coins` in the record (the statistics as the test left them there) and runs one frame (the buttons' start).
    void Open(int coins) {
        // Only the coins are set here, and before the scene is built, so that the shop starts from
        // this balance.
        QuenlowGames::SaveSystem::SaveManager::Data().coins = coins;
        files.Write("scenes/Shop.scene.json", R"({"objects": [
          {"name": "Player", "components": [{"type": "PlayerMovement", "fields": {"speed": 5}}]},
          {"name": "Economy", "components": [{"type": "EconomyManager"}]},
          {"name": "Coins", "id": "coins", "components": [{"type": "UiText"}, {"type": "CoinUI", "fields": {"textMesh": {"ref": "coins"}}}]},
          )" + ShopButton("DamageUpgradeButton", "Damage", R"(, "playerCombatData": "data/PlayerCombat.asset.json")") + ",\n" +
                                                    ShopButton("HpUpgradeButton", "Hp", R"(, "playerDamageableData": "data/PlayerHealth.asset.json")") + ",\n" +
                                                    ShopButton("SpeedUpgradeButton", "Speed", "") + "]}");
        // Created after the last file is written, and made current before the scene is built from
        // it.
        db = std::make_unique<kv::AssetDatabase>(files.Path());
        db->MakeCurrent();
        world.runtime.AttachRoots(*world.scene, db->BuildScene("scenes/Shop.scene.json"));
        world.Step();
    }

    // Searches only among objects with a UiButton, so Player, Economy and Coins are not found and
    // end in the exception.
    kv::SceneObject& Object(const std::string& name) const {
        for (auto* o : world.runtime.FindAll<kv::UiButton>()) {
            if (o->Owner().Name() == name) return o->Owner();
        }
        throw std::logic_error("no object " + name);
    }
    // Asks for the shared base type, so one lookup serves all three kinds of purchase button.
    QuenlowGames::Economy::UIPurchasable& Button(const std::string& name) const {
        return *Object(name).GetComponent<QuenlowGames::Economy::UIPurchasable>();
    }
    kv::UiButton& Clickable(const std::string& name) const { return *Object(name).GetComponent<kv::UiButton>(); }
    std::string PriceLabel(const std::string& name) const {
        // The child is named Price under each button; only its id differs.
        return Object(name).FindChild("Price")->GetComponent<kv::UiText>()->Text();
    }
    QuenlowGames::Economy::EconomyManager& Economy() const {
        return *world.runtime.FindFirst<QuenlowGames::Economy::EconomyManager>();
    }
    std::string CoinLabel() const {
        return world.runtime.FindFirst<QuenlowGames::Economy::CoinUI>()->Owner().GetComponent<kv::UiText>()->Text();
    }
    // Gives the same loaded asset that the purchases raise, not a fresh copy of the file: after
    // three purchases it reads 13 while the file still says 10.
    ShipCombatData& Combat() const { return db->Load<ShipCombatData>("data/PlayerCombat.asset.json"); }
    DamageableData& Health() const { return db->Load<DamageableData>("data/PlayerHealth.asset.json"); }
    Movement::PlayerMovement& Movement() const { return *world.runtime.FindFirst<Movement::PlayerMovement>(); }
    // Usable before Open as well, which is how a test sets saved statistics for the shop to start
    // from.
    static QuenlowGames::SaveSystem::SavedData& Record() { return QuenlowGames::SaveSystem::SaveManager::Data(); }

    // Members are destroyed in reverse order: the world first, then the database its objects came
    // from, then the folder.
    kv::test::TempFolder files;
    std::unique_ptr<kv::AssetDatabase> db;
    // Mutable so that the const lookups can hand out objects that a test may click or change.
    mutable kv::test::TestWorld world;
};

}  // namespace GameCore::test
