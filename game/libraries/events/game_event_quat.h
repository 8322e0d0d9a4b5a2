#pragma once
// GameEventQuat: an event asset that passes a rotation.

#include "engine/math/quat.h"
#include "game/libraries/events/game_event_generic.h"

namespace DataAssetEvents {

class GameEventQuat : public GameEventGeneric<kv::Quat> {
    KV_DATA_ASSET(GameEventQuat)
public:
    static constexpr const char* MenuPath = "Quenlow Games/Game Event/Action<Quat>";
};

}  // namespace DataAssetEvents
