#pragma once
// GameEventFloat: an event asset that passes a float.

#include "game/libraries/events/game_event_generic.h"

namespace DataAssetEvents {

class GameEventFloat : public GameEventGeneric<float> {
    KV_DATA_ASSET(GameEventFloat)
public:
    static constexpr const char* MenuPath = "Quenlow Games/Game Event/Action<Float>";
};

}  // namespace DataAssetEvents
