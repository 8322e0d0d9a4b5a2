/*
 * Hands type registration to one function per area of the game and sets engine-wide defaults: the
 * data folder's name, the layer table and the layers navigation treats as obstacles. Neither
 * function calls the other, so a program that needs both the types and the layers calls both.
 */
#include "game/register_types.h"

#include "engine/navigation/nav_surface.h"
#include "engine/physics/layers.h"
#include "engine/services/persistent_data.h"

#include "game/ai/register.h"
#include "game/combat/register.h"
#include "game/combat/rewards/reward_types.h"
#include "game/combat/view_cone/register.h"
#include "game/feedback/register.h"
#include "game/economy/register.h"
#include "game/game_flow/register.h"
#include "game/game_flow/roster/register.h"
#include "game/libraries/meshes/game_meshes.h"
#include "game/libraries/register.h"
#include "game/player/register.h"
#include "game/progression/register.h"
#include "game/save_system/register.h"
#include "game/skills/register.h"

namespace GameCore {

void RegisterGameLayers(const std::filesystem::path& assets) {
    if (std::filesystem::exists(assets / "layers.json")) kv::Layers::LoadAsDefaults((assets / "layers.json").string());
    // The mask is built from a layer name, so this has to follow the loading of the table that
    // defines the names.
    kv::NavSurface::SetDefaultObstacleLayers(kv::Layers::Mask({"Obstacle"}));
}

void RegisterGameTypes() {
    kv::PersistentData::SetApplicationName(kDataFolderName);
    QuenlowGames::SaveSystem::RegisterSaveSystemTypes();
    ::RegisterLibraryTypes();
    RegisterGameFlowTypes();
    RegisterCombatTypes();
    ::RegisterRewardTypes();
    RegisterViewConeTypes();
    RegisterPlayerTypes();
    RegisterProgressionTypes();
    RegisterEconomyTypes();
    RegisterAiTypes();
    RegisterRosterTypes();
    ::RegisterFeedbackTypes();
    ::RegisterSkillTypes();
    RegisterGameMeshes();
}

}  // namespace GameCore
