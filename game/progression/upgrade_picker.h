#pragma once
// UpgradePicker: on the upgrade panel, puts a fresh drawing of cards into its slots every time the panel
// opens: one card template per slot, drawn at random without repeats from the panel's UpgradeData.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "game/progression/upgrade_data.h"

class UpgradePicker : public kv::Component {
    KV_COMPONENT(UpgradePicker)
public:
    static void Describe(kv::Schema<UpgradePicker>& s);

    /// A fresh copy of the templates, then PlaceUpgrades.
    void OnEnable() override;

private:
    /// Clears every slot and spawns a drawn card into it, then loads the card. A slot left over once the
    /// templates run out stays empty; the first time, a warning names the panel.
    void PlaceUpgrades();
    /// Removes and returns a template drawn uniformly from those left.
    kv::SceneObject* PickRandomUpgrade();

    kv::Ref<UpgradeData> _upgradeData;
    std::vector<kv::Ref<kv::SceneObject>> positions;
    std::vector<kv::Ref<kv::SceneObject>> _upgrades;
    bool warnedShort_ = false;
};
