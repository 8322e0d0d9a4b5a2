/*
 * Builds a running game in dependent steps: types and sounds first, then the asset database, then
 * the runtime, whose scene manager is configured from those assets. Start loads the first scene,
 * and the destructor takes runtime and assets down in reverse order.
 */
#include "game/game_session.h"

#include "engine/engine_types.h"
#include "engine/navigation/navigation_baker.h"
#include "engine/physics/layers.h"
#include "engine/services/persistent_data.h"
#include "engine/services/settings.h"
#include "game/feedback/game_sounds.h"
#include "game/register_types.h"

#ifndef KORVESSA_ASSETS_DIR
// Used when the build defines no folder; being relative, it depends on the working directory.
#define KORVESSA_ASSETS_DIR "assets"
#endif

namespace GameCore {

std::filesystem::path GameSession::DefaultAssetsFolder() { return KORVESSA_ASSETS_DIR; }

GameSession::GameSession(GameSessionOptions options) : options_(std::move(options)) {
    // Filled in first, since the database and the game layers below both read this path.
    if (options_.assets.empty()) options_.assets = DefaultAssetsFolder();
    if (!options_.dataFolder.empty()) kv::PersistentData::SetFolder(options_.dataFolder);
    kv::RegisterEngineTypes();
    RegisterGameTypes();
    GameSounds::Install();
    assets_ = std::make_unique<kv::AssetDatabase>(options_.assets);
    assets_->MakeCurrent();
    RegisterGameLayers(options_.assets);
    runtime_ = std::make_unique<kv::Runtime>();
    runtime_->MakeCurrent();
    kv::SceneManager& scenes = runtime_->GetService<kv::SceneManager>();
    scenes.Configure(*assets_, kv::BuildList::Load(*assets_, options_.buildList));
    scenes.SetThreaded(options_.threadedLoading);
    kv::NavigationBaker::Install(scenes);
}

GameSession::~GameSession() {
    runtime_.reset();  // the quit and disable steps (the save) run while the assets still exist
    assets_.reset();
}

void GameSession::Start() {
    if (options_.playerSettings) {
        // Loaded before the music starts and before the first scene, so both begin with the
        // player's own values.
        kv::Settings::Load();
        GameSounds::StartMusic();
    }
    Scenes().LoadSceneNow(0);
}

std::string GameSession::CurrentScenePath() const {
    const auto& scenes = runtime_->Scenes();
    // Calling back() on an empty list is undefined, hence the check; before Start the path is
    // empty.
    return scenes.empty() ? std::string() : scenes.back()->Path();
}

}  // namespace GameCore
