#pragma once
// GameEventPlacement: an event asset that passes a scene object's placement, not owned.

#include "engine/core/placement.h"
#include "game/libraries/events/game_event_generic.h"

namespace DataAssetEvents {

class GameEventPlacement : public GameEventGeneric<kv::Placement*> {
    KV_DATA_ASSET(GameEventPlacement)
public:
    static constexpr const char* MenuPath = "Quenlow Games/Game Event/Action<Placement>";
};

}  // namespace DataAssetEvents
