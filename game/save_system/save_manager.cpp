#include "game/save_system/save_manager.h"

#include <filesystem>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/services/persistent_data.h"
#include "game/save_system/saver.h"

namespace QuenlowGames::SaveSystem {

const std::string& SaveManager::SavePath() {
    if (savePath.empty()) savePath = (kv::PersistentData::Folder() / "data.qnl").string();
    return savePath;
}

void SaveManager::Init(SavedData defaults) {
    if (kv::PersistentData::Exists(SavePath())) {
        Load(defaults);
    } else {
        savedData = defaults;
    }
}

SavedData SaveManager::Load(const SavedData& defaults) {
    const std::string& path = SavePath();
    try {
        savedData = Saver::Load(path, defaults);
    } catch (const std::exception& e) {
        // Starting over beats a game that cannot start; the old bytes are kept for whoever wants them.
        std::string corrupt = path + ".corrupt";
        std::error_code ec;
        std::filesystem::rename(path, corrupt, ec);
        std::string kept = ec ? "; could not move it aside to " + corrupt + ": " + ec.message()
                              : "; moved it aside to " + corrupt;
        kv::Log::Error(std::string("unreadable save file: ") + e.what() + kept + "; starting from the defaults");
        savedData = defaults;
    }
    return savedData;
}

void SaveManager::SaveLocal() {
    OnSave.Raise();
    try {
        Saver::Save(savedData, SavePath());
    } catch (const std::exception& e) {
        // The record stays in memory, so the next SaveLocal tries again with everything in it.
        kv::Log::Error(std::string("progress not saved: ") + e.what());
    }
}

void SaveManager::ResetForTests() {
    savePath.clear();
    OnSave.Clear();
    savedData = SavedData();
}

}  // namespace QuenlowGames::SaveSystem
