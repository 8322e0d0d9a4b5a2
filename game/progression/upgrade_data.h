/*
 * Holds references to card templates; Describe exposes the list to the data files, and both
 * Upgrades overloads return it by reference, so a caller that uses up entries must work on its own
 * copy.
 */
#pragma once
// UpgradeData: the card templates that an upgrade panel draws from.

#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/scene_object.h"

class UpgradeData : public kv::DataAsset {
    KV_DATA_ASSET(UpgradeData)
public:
    static constexpr const char* MenuPath = "Korvessa/Upgradables/Upgrade Data";
    static constexpr const char* DefaultName = "Upgrades";

    static void Describe(kv::Schema<UpgradeData>& s) { s.Field("upgrades", &UpgradeData::upgrades); }

    const std::vector<kv::Ref<kv::SceneObject>>& Upgrades() const { return upgrades; }
    std::vector<kv::Ref<kv::SceneObject>>& Upgrades() { return upgrades; }

private:
    std::vector<kv::Ref<kv::SceneObject>> upgrades;
};
