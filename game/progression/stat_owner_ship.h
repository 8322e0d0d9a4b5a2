#pragma once
// StatOwnerShip: a data asset of authored ship statistics that can rate the ship with a score.

#include "engine/core/data_asset.h"

namespace GameCore::LevelSystem {

class StatOwnerShip : public kv::DataAsset {
    KV_DATA_ASSET(StatOwnerShip)
public:
    ~StatOwnerShip() override = default;
    virtual int GetScore() const = 0;
};

}  // namespace GameCore::LevelSystem
