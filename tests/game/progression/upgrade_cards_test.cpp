// Upgrade cards, their panel and the picker, on a small level loaded from data files: a player ship with
// its experience, health and movement, and an upgrade panel with three slots.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/core/time.h"
#include "engine/engine_types.h"
#include "engine/math/random.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text.h"
#include "game/combat/damageable_data.h"
#include "game/combat/player_health.h"
#include "game/combat/ship_combat_data.h"
#include "game/player/player_movement.h"
#include "game/progression/player_experience_user.h"
#include "game/progression/crit_upgrade_ui.h"
#include "game/progression/ui_upgradable.h"
#include "game/progression/upgrade_panel_controller.h"
#include "game/register_types.h"
#include "game/save_system/save_manager.h"
#include "tests/support/temp_assets.h"
#include "tests/support/test_world.h"

namespace {

using QuenlowGames::SaveSystem::SaveManager;

/// A card template: the kind with its amount and data, a button, and the two value labels.
std::string Card(const std::string& kind, const std::string& fields) {
    // `fields` is pasted straight after the last label reference, so it must begin with a comma.
    // The kind serves as both object name and component type. The ids tie the references to the
    // two labels, while Label finds the same children by their names, Now and Next.
    return R"({"root": {"name": ")" + kind + R"(", "components": [{"type": "UiButton"},
        {"type": ")" + kind + R"(", "fields": {"currentValueText": {"ref": "now"}, "nextValueText": {"ref": "next"})" +
           fields + R"(}}],
      "children": [{"name": "Now", "id": "now", "components": [{"type": "UiText"}]},
                   {"name": "Next", "id": "next", "components": [{"type": "UiText"}]}]}})";
}

// Each test runs on real files in a temporary folder. The constructor fills the save record and
// writes the assets and card templates; a test may then change the card list or `slots`, and Load
// builds the scene from all of it. From there a level-up opens the panel, and a click on a card's
// button applies the card and closes it. The helpers look objects up afresh on each call, because
// OpenWith may replace the whole scene.
class UpgradeCardsTest : public ::testing::Test {
public:
    UpgradeCardsTest() {
        kv::RegisterEngineTypes();
        GameCore::RegisterGameTypes();
        SaveManager::ResetForTests();
        kv::Time::SetTimeScale(1);
        // These values differ from the ones in the files (damage 10 against 1, health 250 against
        // 100, speed 5 against 3), so a test can tell a loaded statistic from an authored one.
        auto& r = SaveManager::Data();
        r.playerLevel = 1;
        r.playerDamage = 10;
        r.playerFireRate = 2;
        r.playerCritChance = 10;
        r.playerHealth = 250;
        r.playerSpeed = 5;
        files.Write("data/Combat.asset.json", R"({"type": "ShipCombatData", "fields": {"damage": 1, "fireRate": 1}})");
        files.Write("data/Health.asset.json", R"({"type": "DamageableData", "fields": {"maxHealth": 100}})");
        files.Write("data/Requirement.asset.json", R"({"type": "LevelRequirement", "fields": {"experienceRequired": [100, 100, 100, 100]}})");
        const std::string combat = R"(, "combatData": "data/Combat.asset.json")";
        // The key of the data asset differs from kind to kind, yet the crit, damage and fire rate
        // cards all point at the same combat file. The speed card names no asset, as its statistic
        // lives on the movement component.
        files.Write("templates/Crit.template.json", Card("CritUpgradeUI", R"(, "upgradeAmount": 50)" + combat));
        files.Write("templates/Damage.template.json", Card("DamageUpgradeUI", R"(, "upgradeAmount": 2, "playerCombatData": "data/Combat.asset.json")"));
        files.Write("templates/FireRate.template.json", Card("FireRateUpgradeUI", R"(, "upgradeAmount": 25, "_combatData": "data/Combat.asset.json")"));
        files.Write("templates/Hp.template.json", Card("HPUpgradeUI", R"(, "upgradeAmount": 100, "playerDamageableData": "data/Health.asset.json")"));
        files.Write("templates/Speed.template.json", Card("SpeedUpgradeUI", R"(, "upgradeAmount": 0.5)"));
        SetCards({"Crit", "Damage", "FireRate", "Hp", "Speed"});
        slots = 3;
    }
    // The record and the time scale outlive the fixture. A test may end with its panel open and
    // the scale at 0, which would stop game time in the next one.
    ~UpgradeCardsTest() override {
        SaveManager::ResetForTests();
        kv::Time::SetTimeScale(1);
    }

    // The names are the stems of the template files, such as "Hp", not the component types that
    // Shown compares. A test with its own list calls this before Load.
    void SetCards(std::initializer_list<std::string> names) {
        std::string list;
        for (const auto& n : names) list += (list.empty() ? "" : ", ") + std::string(R"({"template": "templates/)") + n + R"(.template.json"})";
        files.Write("data/Upgrades.asset.json", R"({"type": "UpgradeData", "fields": {"upgrades": [)" + list + "]}}");
    }

    void Load() {
        std::string slotObjects, slotRefs;
        for (int i = 0; i < slots; ++i) {
            std::string id = "slot" + std::to_string(i);
            slotObjects += (i ? ", " : "") + std::string(R"({"name": ")") + id + R"(", "id": ")" + id + R"("})";
            slotRefs += (i ? ", " : "") + std::string(R"({"ref": ")") + id + R"("})";
        }
        // The saved statistics come back through one hidden card of each kind under the controller.
        std::string loaders;
        // All five kinds are listed whatever SetCards chose, so every statistic is restored even
        // when the picker has fewer cards to offer.
        for (const char* kind : {"Crit", "Damage", "FireRate", "Hp", "Speed"}) {
            loaders += std::string(loaders.empty() ? "" : ", ") + R"({"template": "templates/)" + kind + R"(.template.json"})";
        }
        // The panel and the Saved group both start inactive, so the hidden loaders do not pass the
        // IsActiveAndEnabled test in ShownCards. With three slots, the picker's positions refer to
        // slot0, slot1 and slot2.
        files.Write("scenes/Level.scene.json", R"({"objects": [
          {"name": "Player", "components": [
            {"type": "PlayerHealth", "fields": {"damageableData": "data/Health.asset.json"}},
            {"type": "PlayerInputHandler"}, {"type": "PlayerCollision"}, {"type": "PlayerMovement", "fields": {"speed": 3}},
            {"type": "PlayerExperienceUser", "fields": {"levelRequirement": "data/Requirement.asset.json"}}]},
          {"name": "Upgrades", "components": [{"type": "UpgradePanelController", "fields": {"uiPanel": {"ref": "panel"}}}],
           "children": [
             {"name": "Panel", "id": "panel", "active": false,
              "components": [{"type": "UpgradePicker", "fields": {"_upgradeData": "data/Upgrades.asset.json", "positions": [)" +
                                 slotRefs + R"(]}}],
              "children": [)" + slotObjects + R"(]},
             {"name": "Saved", "active": false, "children": [)" + loaders + R"(]}]}]})");
        db = std::make_unique<kv::AssetDatabase>(files.Path());
        db->MakeCurrent();
        world.runtime.AttachRoots(*world.scene, db->BuildScene("scenes/Level.scene.json"));
        // One frame lets the components start, so callers find the ship with its statistics in
        // place.
        world.Step();
    }

    /// One level-up, then frames until the panel has opened (half a second of game time).
    void LevelUpAndOpen() {
        // Each level needs 100 experience, so this is exactly one level-up.
        world.runtime.FindFirst<PlayerExperienceUser>()->Gain(100);
        world.StepSeconds(0.6);
    }
    std::vector<UIUpgradable*> ShownCards() const {
        std::vector<UIUpgradable*> out;
        for (auto* c : world.runtime.FindAll<UIUpgradable>()) {
            if (c->IsActiveAndEnabled()) out.push_back(c);
        }
        return out;
    }
    UIUpgradable* Shown(const char* kind) const {
        for (auto* c : ShownCards()) {
            if (std::string(c->Type().name) == kind) return c;
        }
        return nullptr;
    }
    static std::string Label(const UIUpgradable& card, const char* child) {
        return card.Owner().FindChild(child)->GetComponent<kv::UiText>()->Text();
    }
    /// Opens panels until one shows the kind, and returns it.
    UIUpgradable& OpenWith(const char* kind) {
        // A panel shows at most three of the five kinds, so the wanted one may take several
        // openings. The first card is clicked only when the wanted kind is absent; passing clicks
        // raise other statistics but never the wanted one.
        for (int i = 0; i < 50; ++i) {
            LevelUpAndOpenOrReuse();
            if (UIUpgradable* c = Shown(kind)) return *c;
            ShownCards().front()->Owner().GetComponent<kv::UiButton>()->Click();
        }
        // A reference must be returned, so there is no empty result to give, and the fatal
        // assertions of GoogleTest work only in functions returning void. The exception fails the
        // test instead.
        throw std::logic_error(std::string("never drew ") + kind);
    }
    void LevelUpAndOpenOrReuse() {
        // Set before a possible reload, so that the new scene's experience user does not begin at
        // the top of the table again.
        SaveManager::Data().playerLevel = 1;
        auto* xp = world.runtime.FindFirst<PlayerExperienceUser>();
        // Levels run out at the top of the table: start each opening from level 1.
        if (xp->Level() >= 4) {
            // The scene file is still the one Load wrote, so Load must have run before. `xp`
            // belongs to the scene unloaded here and is not used again; LevelUpAndOpen finds the
            // new one. The asset database stays, and with it the assets that Combat and Health
            // return.
            world.runtime.UnloadScene(*world.scene);
            world.scene = &world.runtime.CreateScene("Test");
            world.runtime.AttachRoots(*world.scene, db->BuildScene("scenes/Level.scene.json"));
            world.Step();
        }
        LevelUpAndOpen();
    }
    // Hands back the asset that the cards and the ship share, not a fresh copy of the file: the
    // tests read 10 for damage here although the file says 1.
    ShipCombatData& Combat() const { return db->Load<ShipCombatData>("data/Combat.asset.json"); }
    DamageableData& Health() const { return db->Load<DamageableData>("data/Health.asset.json"); }
    bool PanelOpen() const { return world.runtime.FindFirst<UpgradePanelController>()->IsOpen(); }

    // Members are destroyed in reverse order: the world goes first, then the database whose assets
    // its objects use, then the folder. Keep them in this order.
    kv::test::TempFolder files;
    std::unique_ptr<kv::AssetDatabase> db;
    int slots = 3;
    // Mutable so that the const helpers can search the runtime.
    mutable kv::test::TestWorld world;
};

TEST_F(UpgradeCardsTest, SavedStatisticsAreBackBeforeTheShipStarts) {
    Load();
    EXPECT_FLOAT_EQ(Combat().Damage(), 10);
    EXPECT_FLOAT_EQ(Combat().FireRate(), 2);
    EXPECT_FLOAT_EQ(Combat().CritChance(), 10);
    EXPECT_EQ(Health().MaxHealth(), 250);
    EXPECT_FLOAT_EQ(world.runtime.FindFirst<GameCore::Movement::PlayerMovement>()->Speed(), 5);
    // The maximum has to be restored before PlayerHealth starts; otherwise the ship would begin
    // with the 100 of its file.
    EXPECT_EQ(world.runtime.FindFirst<PlayerHealth>()->CurrentHealth(), 250) << "the ship starts full at the saved maximum";
    EXPECT_FALSE(PanelOpen());
}

TEST_F(UpgradeCardsTest, ALevelUpPausesOnThreeDifferentCardsHalfASecondLater) {
    Load();
    world.runtime.FindFirst<PlayerExperienceUser>()->Gain(100);
    // The two steps straddle the half second: 0.4 is too early, and 0.6 in all is past it.
    world.StepSeconds(0.4);
    EXPECT_FALSE(PanelOpen());
    EXPECT_FLOAT_EQ(kv::Time::TimeScale(), 1);
    world.StepSeconds(0.2);
    ASSERT_TRUE(PanelOpen());
    EXPECT_FLOAT_EQ(kv::Time::TimeScale(), 0);
    auto cards = ShownCards();
    ASSERT_EQ(cards.size(), 3u);
    std::set<std::string> kinds;
    for (auto* c : cards) kinds.insert(c->Type().name);
    // The set drops duplicates, so three names left from three cards means that no kind was drawn
    // twice.
    EXPECT_EQ(kinds.size(), 3u);
}

TEST_F(UpgradeCardsTest, EachKindShowsItsValuesAndATapAppliesSavesAndCloses) {
    struct Case {
        const char* kind;
        const char* now;
        const char* next;
        std::function<float(UpgradeCardsTest&)> statistic;
        std::function<float()> saved;
        float after;
    };
    // Crit, damage and fire rate amounts are percentages of the present value: 2 on 10 gives 10.2,
    // 50 on 10 gives 15, and 25 on 2 gives 2.5. Health and speed amounts are added as they are:
    // 250 + 100 and 5 + 0.5.
    const std::vector<Case> cases = {
        {"DamageUpgradeUI", "10.0", "10.2", [](UpgradeCardsTest& t) { return t.Combat().Damage(); },
         [] { return SaveManager::Data().playerDamage; }, 10.2f},
        {"CritUpgradeUI", "10.0", "15.0", [](UpgradeCardsTest& t) { return t.Combat().CritChance(); },
         [] { return SaveManager::Data().playerCritChance; }, 15.0f},
        {"FireRateUpgradeUI", "2.0", "2.5", [](UpgradeCardsTest& t) { return t.Combat().FireRate(); },
         [] { return SaveManager::Data().playerFireRate; }, 2.5f},
        {"HPUpgradeUI", "250", "350", [](UpgradeCardsTest& t) { return static_cast<float>(t.Health().MaxHealth()); },
         [] { return static_cast<float>(SaveManager::Data().playerHealth); }, 350.0f},
        {"SpeedUpgradeUI", "5.0", "5.5",
         [](UpgradeCardsTest& t) { return t.world.runtime.FindFirst<GameCore::Movement::PlayerMovement>()->Speed(); },
         [] { return SaveManager::Data().playerSpeed; }, 5.5f},
    };
    Load();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        UIUpgradable& card = OpenWith(c.kind);
        EXPECT_EQ(Label(card, "Now"), c.now);
        EXPECT_EQ(Label(card, "Next"), c.next);
        // No frame is stepped after the click, so applying, saving, closing and restarting time
        // must all be done when it returns.
        card.Owner().GetComponent<kv::UiButton>()->Click();
        EXPECT_FLOAT_EQ(c.statistic(*this), c.after);
        EXPECT_FLOAT_EQ(c.saved(), c.after);
        EXPECT_FALSE(PanelOpen());
        EXPECT_FLOAT_EQ(kv::Time::TimeScale(), 1);
        // Put the statistics back for the next kind.
        auto& r = SaveManager::Data();
        r.playerDamage = 10, r.playerFireRate = 2, r.playerCritChance = 10, r.playerHealth = 250, r.playerSpeed = 5;
        // The record alone does not change the ship; each card's Load carries it over. The
        // argument `true` takes in inactive children, which the hidden loaders are.
        for (auto* loader : world.runtime.FindFirst<UpgradePanelController>()->Owner().GetComponentsInChildren<UIUpgradable>(true)) {
            loader->Load();
        }
    }
}

TEST_F(UpgradeCardsTest, TheHealthCardHealsByItsAmount) {
    Load();
    UIUpgradable& card = OpenWith("HPUpgradeUI");
    // Looked up after the drawing: OpenWith may have loaded the level again.
    auto* health = world.runtime.FindFirst<PlayerHealth>();
    // The damage makes healing by the amount differ from filling up: 250 - 120 = 130 becomes 230,
    // where a full heal would reach the new maximum of 350.
    health->TakeDamage(120);
    const int before = health->CurrentHealth();
    card.Owner().GetComponent<kv::UiButton>()->Click();
    EXPECT_EQ(health->CurrentHealth(), before + 100);
}

TEST_F(UpgradeCardsTest, TwoQuickLevelUpsOpenThePanelTwice) {
    Load();
    auto* xp = world.runtime.FindFirst<PlayerExperienceUser>();
    xp->Gain(100);
    world.StepSeconds(0.3);
    xp->Gain(100);
    // The panel opens at 0.5 seconds and stops time, so the second level-up, gained at 0.3, has
    // waited only about 0.2. The 0.3 stepped after the click completes its half second.
    world.StepSeconds(0.3);
    ASSERT_TRUE(PanelOpen());
    ShownCards().front()->Owner().GetComponent<kv::UiButton>()->Click();
    EXPECT_FALSE(PanelOpen());
    world.StepSeconds(0.3);
    EXPECT_TRUE(PanelOpen()) << "the second level-up waited while time stood still";
    EXPECT_EQ(ShownCards().size(), 3u);
}

TEST_F(UpgradeCardsTest, MoreSlotsThanTemplatesLeaveTheRestEmptyWithOneWarning) {
    SetCards({"Damage", "Hp"});
    slots = 3;
    Load();
    LevelUpAndOpen();
    EXPECT_EQ(ShownCards().size(), 2u);
    // Counts only the messages with this phrase, so other warnings do not disturb the result.
    auto shortWarnings = [&] {
        auto all = world.log.Messages(kv::LogLevel::Warning);
        return std::count_if(all.begin(), all.end(), [](const std::string& m) { return m.find("more card slots") != std::string::npos; });
    };
    EXPECT_EQ(shortWarnings(), 1);
    EXPECT_TRUE(world.log.Contains(kv::LogLevel::Warning, {"Upgrades/Panel", "more card slots"}));
    ShownCards().front()->Owner().GetComponent<kv::UiButton>()->Click();
    // The second opening meets the same shortage. The count must stay at 1, so the warning is not
    // repeated with every panel.
    LevelUpAndOpen();
    EXPECT_EQ(ShownCards().size(), 2u);
    EXPECT_EQ(shortWarnings(), 1);
    // Reports every logged error with its text, where a bare count would hide what went wrong.
    for (const auto& e : world.log.Messages(kv::LogLevel::Error)) ADD_FAILURE() << e;
}

// Needs no fixture: ValueLabel depends only on the card's format and unit, so a bare component
// will do.
TEST(UpgradeCardLabels, ThePercentCardWritesItsValuesWithTheirUnit) {
    kv::test::TestWorld w;
    auto& card = w.Create("Card").AddComponent<CritUpgradeUI>();
    EXPECT_EQ(card.ValueLabel(10), "10.0") << "no unit: the number alone, as the design writes it";
    // "F0" leaves no decimals, so 14.4 is written as 14. The unit is appended as given, which is
    // why it brings its own space.
    card.stringType("F0");
    card.SetUnit(" %");
    EXPECT_EQ(card.ValueLabel(10), "10 %");
    EXPECT_EQ(card.ValueLabel(14.4f), "14 %");
}

}  // namespace
