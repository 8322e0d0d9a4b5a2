#pragma once
// GameEventSceneObject: an event asset that passes a scene object, not owned.

#include "engine/core/scene_object.h"
#include "game/libraries/events/game_event_generic.h"

namespace DataAssetEvents {

class GameEventSceneObject : public GameEventGeneric<kv::SceneObject*> {
    KV_DATA_ASSET(GameEventSceneObject)
public:
    static constexpr const char* MenuPath = "Quenlow Games/Game Event/Action<SceneObject>";
};

}  // namespace DataAssetEvents
