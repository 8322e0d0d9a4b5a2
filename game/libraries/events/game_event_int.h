#pragma once
// GameEventInt: an event asset that passes an int.

#include "game/libraries/events/game_event_generic.h"

namespace DataAssetEvents {

class GameEventInt : public GameEventGeneric<int> {
    KV_DATA_ASSET(GameEventInt)
public:
    static constexpr const char* MenuPath = "Quenlow Games/Game Event/Action<Int>";
};

}  // namespace DataAssetEvents
