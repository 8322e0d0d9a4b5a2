#include "game/register_types.h"

#include "game/game_flow/register.h"
#include "game/libraries/register.h"
#include "game/save_system/register.h"

namespace GameCore {

void RegisterGameTypes() {
    QuenlowGames::SaveSystem::RegisterSaveSystemTypes();
    ::RegisterLibraryTypes();
    RegisterGameFlowTypes();
}

}  // namespace GameCore
