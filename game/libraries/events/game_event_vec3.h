#pragma once
// GameEventVec3: an event asset that passes a Vec3.

#include "engine/math/vec3.h"
#include "game/libraries/events/game_event_generic.h"

namespace DataAssetEvents {

class GameEventVec3 : public GameEventGeneric<kv::Vec3> {
    KV_DATA_ASSET(GameEventVec3)
public:
    static constexpr const char* MenuPath = "Quenlow Games/Game Event/Action<Vec3>";
};

}  // namespace DataAssetEvents
