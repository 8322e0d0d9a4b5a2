#pragma once
// Starts the save system with the scene's default record and writes the record when it is disabled
// (scene unload, application close) and at quit. Put it in the start-up scene, ahead of every reader.

#include "engine/core/component.h"
#include "game/save_system/saved_data.h"

namespace QuenlowGames::SaveSystem {

class SaveController : public kv::Component {
    KV_COMPONENT(SaveController)
public:
    static void Describe(kv::Schema<SaveController>& s);

    /// The record used when there is no save file; authored in the scene.
    SavedData saveDefaults;

    void OnCreate() override;
    void OnDisable() override;
    void OnQuit() override;
};

}  // namespace QuenlowGames::SaveSystem
