#pragma once
// One running game: the runtime, the assets, the scene loading, started from the start-up scene. The
// desktop app, the autoplay bot and the end-to-end tests all run the game through it.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/scenes/scene_manager.h"

namespace GameCore {

struct GameSessionOptions {
    /// The assets folder; the project's own when empty.
    std::filesystem::path assets;
    /// The build list, relative to the assets folder.
    std::string buildList = "build_list.json";
    /// The persistent data folder (save file, analytics); the platform's when empty.
    std::filesystem::path dataFolder;
    /// Off: scenes are built on the main thread at the end of a frame, so that runs repeat exactly.
    bool threadedLoading = true;
    /// The player's own game (the window, the page): their settings file is read (and written when
    /// missing or broken) and the music plays. Off for the bot, tests and replays, which keep the defaults.
    bool playerSettings = false;
};

class GameSession {
public:
    explicit GameSession(GameSessionOptions options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    /// Loads the start-up scene (build index 0). Throws kv::AssetError for broken data.
    void Start();
    void Frame(double realDt) { runtime_->Frame(realDt); }

    kv::Runtime& Runtime() { return *runtime_; }
    kv::AssetDatabase& Assets() { return *assets_; }
    kv::InputSystem& Input() { return runtime_->GetService<kv::InputSystem>(); }
    kv::SceneManager& Scenes() { return runtime_->GetService<kv::SceneManager>(); }
    /// The path of the newest loaded scene, or empty.
    std::string CurrentScenePath() const;

    /// The project's assets folder as built.
    static std::filesystem::path DefaultAssetsFolder();

private:
    GameSessionOptions options_;
    std::unique_ptr<kv::AssetDatabase> assets_;
    std::unique_ptr<kv::Runtime> runtime_;
};

}  // namespace GameCore
