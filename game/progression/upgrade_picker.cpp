/*
 * Deals random cards into the slots on every enable. OnEnable refills a working list from the
 * asset, PlaceUpgrades walks the slots in order, and PickRandomUpgrade shrinks that list with each
 * draw, which is what prevents repeats within one deal.
 */
#include "game/progression/upgrade_picker.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/math/random.h"
#include "game/progression/ui_upgradable.h"

void UpgradePicker::Describe(kv::Schema<UpgradePicker>& s) {
    s.Field("_upgradeData", &UpgradePicker::_upgradeData);
    s.Field("positions", &UpgradePicker::positions);
}

void UpgradePicker::OnEnable() {
    _upgrades.clear();
    // A copy of the vector: draws erase from it, and the shared asset must keep its entries.
    if (const UpgradeData* data = _upgradeData.Get()) _upgrades = data->Upgrades();
    PlaceUpgrades();
}

void UpgradePicker::PlaceUpgrades() {
    for (const auto& slotRef : positions) {
        kv::SceneObject* slot = slotRef.Get();
        if (!slot) continue;
        // Because removal is deferred, the child count holds steady and the rising index skips no
        // child.
        for (size_t i = 0; i < slot->ChildCount(); ++i) {
            kv::SceneObject& old = slot->Child(i);
            // Hidden at once: the removal itself waits for the end of the frame.
            old.SetActive(false);
            kv::Destroy(old);
        }
        kv::SceneObject* card = PickRandomUpgrade();
        if (!card) {
            if (!warnedShort_) {
                warnedShort_ = true;
                kv::Log::Warning(Owner().Path() + ": the upgrade panel has more card slots (" +
                                 std::to_string(positions.size()) + ") than card templates; the extra slots stay empty");
            }
            // Continuing rather than stopping lets the remaining slots still lose their old cards.
            continue;
        }
        kv::SceneObject& copy = kv::Spawn(*card, &slot->Place(), true);
        if (UIUpgradable* upgradable = copy.GetComponent<UIUpgradable>()) upgradable->Load();
    }
}

kv::SceneObject* UpgradePicker::PickRandomUpgrade() {
    // Unset references are erased and drawn past; each pass shortens the list, so the loop ends.
    while (!_upgrades.empty()) {
        const int index = kv::Random::Range(0, static_cast<int>(_upgrades.size()));
        kv::SceneObject* picked = _upgrades[static_cast<size_t>(index)].Get();
        _upgrades.erase(_upgrades.begin() + index);
        if (picked) return picked;
    }
    return nullptr;
}
