#pragma once
// GameEventString: an event asset that passes a string, by reference.

#include <string>

#include "game/libraries/events/game_event_generic.h"

namespace DataAssetEvents {

class GameEventString : public GameEventGeneric<const std::string&> {
    KV_DATA_ASSET(GameEventString)
public:
    static constexpr const char* MenuPath = "Quenlow Games/Game Event/Action<String>";
};

}  // namespace DataAssetEvents
