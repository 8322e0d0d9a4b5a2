#pragma once
// GameEventAction: an event asset that passes a callback without arguments, by reference.

#include <functional>

#include "game/libraries/events/game_event_generic.h"

namespace DataAssetEvents {

class GameEventAction : public GameEventGeneric<const std::function<void()>&> {
    KV_DATA_ASSET(GameEventAction)
public:
    static constexpr const char* MenuPath = "Quenlow Games/Game Event/Action<Action>";
};

}  // namespace DataAssetEvents
