#include "game/register_types.h"

#include "game/ai/register.h"
#include "game/combat/register.h"
#include "game/combat/reward_types.h"
#include "game/feedback/register.h"
#include "game/economy/register.h"
#include "game/game_flow/register.h"
#include "game/libraries/register.h"
#include "game/player/register.h"
#include "game/progression/register.h"
#include "game/save_system/register.h"
#include "game/skills/register.h"

namespace GameCore {

void RegisterGameTypes() {
    QuenlowGames::SaveSystem::RegisterSaveSystemTypes();
    ::RegisterLibraryTypes();
    RegisterGameFlowTypes();
    RegisterCombatTypes();
    ::RegisterRewardTypes();
    RegisterPlayerTypes();
    RegisterProgressionTypes();
    RegisterEconomyTypes();
    RegisterAiTypes();
    ::RegisterFeedbackTypes();
    ::RegisterSkillTypes();
}

}  // namespace GameCore
