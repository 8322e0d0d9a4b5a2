#pragma once
// GameEventMaterial: an event asset that passes a material, not owned.

#include "game/libraries/events/game_event_generic.h"

namespace kv {
class Material;
}  // namespace kv

namespace DataAssetEvents {

class GameEventMaterial : public GameEventGeneric<kv::Material*> {
    KV_DATA_ASSET(GameEventMaterial)
public:
    static constexpr const char* MenuPath = "Quenlow Games/Game Event/Action<Material>";
};

}  // namespace DataAssetEvents
