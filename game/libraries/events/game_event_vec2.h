#pragma once
// GameEventVec2: an event asset that passes a Vec2.

#include "engine/math/vec2.h"
#include "game/libraries/events/game_event_generic.h"

namespace DataAssetEvents {

class GameEventVec2 : public GameEventGeneric<kv::Vec2> {
    KV_DATA_ASSET(GameEventVec2)
public:
    static constexpr const char* MenuPath = "Quenlow Games/Game Event/Action<Vec2>";
};

}  // namespace DataAssetEvents
