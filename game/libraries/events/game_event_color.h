#pragma once
// GameEventColor: an event asset that passes a colour.

#include "engine/math/rgba.h"
#include "game/libraries/events/game_event_generic.h"

namespace DataAssetEvents {

class GameEventColor : public GameEventGeneric<kv::Rgba> {
    KV_DATA_ASSET(GameEventColor)
public:
    static constexpr const char* MenuPath = "Quenlow Games/Game Event/Action<Color>";
};

}  // namespace DataAssetEvents
