#pragma once
// A patrol route: points in world coordinates, visited in order and then from the first again.

#include <vector>

#include "engine/core/data_asset.h"
#include "engine/math/vec3.h"

namespace GameCore::Movement {

class PatrolCheckpointData : public kv::DataAsset {
    KV_DATA_ASSET(PatrolCheckpointData)
public:
    static void Describe(kv::Schema<PatrolCheckpointData>& s) {
        s.Field("checkpointPositions", &PatrolCheckpointData::checkpointPositions);
    }
    std::vector<kv::Vec3> checkpointPositions;
};

}  // namespace GameCore::Movement
