#include "game/level_system/level_loader.h"

#include "game/level_system/level_manager.h"

namespace QuenlowGames::LevelSystem {

void LevelLoader::Describe(kv::Schema<LevelLoader>& s) {
    s.Field("loaderCanvas", &LevelLoader::loaderCanvas);
    s.Field("bar", &LevelLoader::bar);
}

void LevelLoader::OnCreate() {
    Owner().MarkSurvivesLoads();
    LevelManager::Init();
}

void LevelLoader::OnStart() { LevelManager::LoadScene(*this); }

}  // namespace QuenlowGames::LevelSystem
