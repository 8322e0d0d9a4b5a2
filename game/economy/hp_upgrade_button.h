#pragma once
// HpUpgradeButton: a purchase raises the player's maximum health; the maximum itself is saved into
// playerHealth, where the health card reads it at every level start.

#include "game/combat/damageable_data.h"
#include "game/economy/ui_purchasable.h"

namespace GameCore::UI::Upgrades {

class HpUpgradeButton : public QuenlowGames::Economy::UIPurchasable {
    KV_COMPONENT(HpUpgradeButton)
public:
    static void Describe(kv::Schema<HpUpgradeButton>& s);
    void Validate() const;

protected:
    void Buy() override;
    void Save() override;
    void Load() override;

private:
    int upgradeAmount = 100;
    kv::Ref<::DamageableData> playerDamageableData;
};

}  // namespace GameCore::UI::Upgrades
