/*
 * Gathers the ship's figures, turns them into lines of text and puts them on the card, on enabling
 * and at every update. Read starts from saved values and replaces those that a live component can
 * supply; Refresh formats the result and adds the shop's purchases. Text is set only where it
 * differs from what is shown.
 */
#include "game/feedback/ship_card.h"

#include "engine/core/runtime.h"
#include "engine/math/format.h"
#include "game/combat/player_combat_controller.h"
#include "game/combat/player_health.h"
#include "game/economy/damage_upgrade_button.h"
#include "game/economy/hp_upgrade_button.h"
#include "game/economy/speed_upgrade_button.h"
#include "game/player/player_movement.h"
#include "game/progression/ship_stats/ship_stats.h"

namespace GameCore {

void ShipCard::Describe(kv::Schema<ShipCard>& s) {
    s.Field("combatLine", &ShipCard::combatLine);
    s.Field("shipLine", &ShipCard::shipLine);
    s.Field("boughtLine", &ShipCard::boughtLine);
    s.Field("shop", &ShipCard::shop);
}

// critChance is already a percentage and is not multiplied: 10 prints as "10 %".
std::string ShipCard::CombatLine(const ShipFigures& f) {
    return "Damage " + kv::FormatNumber(f.damage, "F1") + "   Fire rate " + kv::FormatNumber(f.fireRate, "F1") +
           "/s   Critical " + kv::FormatNumber(f.critChance, "F0") + " %";
}

std::string ShipCard::ShipLine(const ShipFigures& f) {
    return "Health " + std::to_string(f.maxHealth) + "   Speed " + kv::FormatNumber(f.speed, "F1");
}

ShipFigures ShipCard::Read() {
    // A sunk ship is gone from the scene: the record holds what it had and what was bought since.
    ShipFigures f{ShipStats::Damage.Saved(), ShipStats::FireRate.Saved(), ShipStats::CritChance.Saved(),
                  ShipStats::MaxHealth.Saved(), ShipStats::Speed.Saved()};
    kv::Runtime& rt = kv::Runtime::Current();
    if (auto* guns = rt.FindFirst<Combat::PlayerCombatController>()) {
        // Guns without combat data leave the three saved figures standing. Guns, hull and sails
        // are looked up separately, so one card can mix live and saved values.
        if (const ShipCombatData* data = guns->CombatController().CombatData()) {
            f.damage = ShipStats::Damage.Get(*data);
            f.fireRate = ShipStats::FireRate.Get(*data);
            f.critChance = ShipStats::CritChance.Get(*data);
        }
    }
    if (auto* hull = rt.FindFirst<::PlayerHealth>()) {
        if (const DamageableData* data = hull->DamageableData()) f.maxHealth = ShipStats::MaxHealth.Get(*data);
    }
    if (auto* sails = rt.FindFirst<Movement::PlayerMovement>()) f.speed = ShipStats::Speed.Get(*sails);
    return f;
}

void ShipCard::OnEnable() { Refresh(); }

void ShipCard::OnUpdate() { Refresh(); }

// The strings are rebuilt every frame, so this comparison keeps an unchanged line from being set
// again.
void ShipCard::SetIfChanged(kv::UiText* text, const std::string& value) {
    if (text && text->Text() != value) text->SetText(value);
}

void ShipCard::Refresh() {
    const ShipFigures f = Read();
    SetIfChanged(combatLine.Get(), CombatLine(f));
    SetIfChanged(shipLine.Get(), ShipLine(f));
    if (!boughtLine || !shop) return;
    std::string bought;
    // The prefix is chosen while the list is still empty: cannons at level 1 give "Bought: cannons
    // x1", then hull at level 2 appends ", hull x2". A missing button or level 0 adds nothing.
    auto add = [&](const char* what, const QuenlowGames::Economy::UIPurchasable* button) {
        if (!button || button->Level() == 0) return;
        bought += (bought.empty() ? "Bought: " : ", ") + std::string(what) + " x" + std::to_string(button->Level());
    };
    add("cannons", shop->GetComponentInChildren<UI::Upgrades::DamageUpgradeButton>());
    add("hull", shop->GetComponentInChildren<UI::Upgrades::HpUpgradeButton>());
    add("sails", shop->GetComponentInChildren<UI::Upgrades::SpeedUpgradeButton>());
    SetIfChanged(boughtLine.Get(), bought.empty() ? std::string("Nothing bought here yet") : bought);
}

}  // namespace GameCore
