#pragma once
// HPUpgradeUI: raises the maximum health by a whole amount and heals the ship by it at once.

#include "game/progression/ui_upgradable.h"
#include "game/combat/damageable_data.h"

class PlayerHealth;

class HPUpgradeUI : public UIUpgradable {
    KV_COMPONENT(HPUpgradeUI)
public:
    static void Describe(kv::Schema<HPUpgradeUI>& s);
    /// A negative amount would lower the statistic: refused when the file is read.
    void Validate() const;

    float currentValue() const override;
    float nextValue() const override;
    /// Sets the statistic from its saved field.
    void Load() override;
    /// Finds the button, then the scene's PlayerHealth, and shows whole numbers.
    void OnCreate() override;

protected:
    void Upgrade() override;
    void Save() override;

private:
    int upgradeAmount = 100;
    kv::Ref<::DamageableData> playerDamageableData;
    kv::Ref<PlayerHealth> _playerHealth;
};
