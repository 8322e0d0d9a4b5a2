/*
 * Ties SaveManager to a component's life. Disable and quit each save, so OnSave subscribers must
 * tolerate being raised more than once.
 */
#include "game/save_system/save_controller.h"

#include "game/save_system/save_manager.h"

namespace QuenlowGames::SaveSystem {

void SaveController::Describe(kv::Schema<SaveController>& s) { s.Field("saveDefaults", &SaveController::saveDefaults); }

void SaveController::OnCreate() { SaveManager::Init(saveDefaults); }

void SaveController::OnDisable() { SaveManager::SaveLocal(); }

void SaveController::OnQuit() { SaveManager::SaveLocal(); }

}  // namespace QuenlowGames::SaveSystem
