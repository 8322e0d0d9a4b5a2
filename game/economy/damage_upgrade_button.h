#pragma once
// DamageUpgradeButton: a purchase raises the player's cannon damage; the damage itself is saved.

#include "game/combat/ship_combat_data.h"
#include "game/economy/ui_purchasable.h"

namespace GameCore::UI::Upgrades {

class DamageUpgradeButton : public QuenlowGames::Economy::UIPurchasable {
    KV_COMPONENT(DamageUpgradeButton)
public:
    static void Describe(kv::Schema<DamageUpgradeButton>& s);
    void Validate() const;

protected:
    void Buy() override;
    void Save() override;
    void Load() override;

private:
    int upgradeAmount = 1;
    kv::Ref<ShipCombatData> playerCombatData;
};

}  // namespace GameCore::UI::Upgrades
