/*
 * Enters the event asset classes one after another in the engine's type registry, through static
 * calls that need no registry object from the caller. Nothing is created or kept here, and the
 * function returns no result. It has to run before data files that name these types are read,
 * because they are looked up by the registered name.
 */
#include "game/libraries/register.h"

#include "engine/core/type_registry.h"
#include "game/libraries/events/game_event.h"
#include "game/libraries/events/game_event_action.h"
#include "game/libraries/events/game_event_color.h"
#include "game/libraries/events/game_event_float.h"
#include "game/libraries/events/game_event_int.h"
#include "game/libraries/events/game_event_material.h"
#include "game/libraries/events/game_event_placement.h"
#include "game/libraries/events/game_event_quat.h"
#include "game/libraries/events/game_event_scene_object.h"
#include "game/libraries/events/game_event_shot_arg.h"
#include "game/libraries/events/game_event_string.h"
#include "game/libraries/events/game_event_vec2.h"
#include "game/libraries/events/game_event_vec3.h"

// The pools are abstract bases: each concrete pool registers in its own folder.
void RegisterLibraryTypes() {
    using namespace DataAssetEvents;
    using kv::TypeRegistry;
    // The class itself is the template argument, so a new event type needs both its header
    // included above and a line of its own in this list.
    TypeRegistry::Register<GameEvent>();
    TypeRegistry::Register<GameEventAction>();
    TypeRegistry::Register<GameEventColor>();
    TypeRegistry::Register<GameEventFloat>();
    TypeRegistry::Register<GameEventSceneObject>();
    TypeRegistry::Register<GameEventInt>();
    TypeRegistry::Register<GameEventMaterial>();
    TypeRegistry::Register<GameEventQuat>();
    TypeRegistry::Register<GameEventString>();
    TypeRegistry::Register<GameEventPlacement>();
    TypeRegistry::Register<GameEventVec2>();
    TypeRegistry::Register<GameEventVec3>();
    TypeRegistry::Register<GameEventShotArg>();
}
