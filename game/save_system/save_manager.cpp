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
    // The file is older than the record: reading it back would lose the levels played since it failed.
    if (!lastWriteError.empty()) {
        kv::Log::Warning("the last save of " + SavePath() + " failed: keeping the progress in memory");
        return;
    }
    kv::PersistentData::RemoveStaleTemporaries(SavePath());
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
        if (!lastWriteError.empty()) kv::Log::Info("progress saved again to " + SavePath());
        lastWriteError.clear();
    } catch (const std::exception& e) {
        // The record stays in memory, so the next SaveLocal tries again with everything in it. The same
        // failure again says nothing new.
        std::string error = std::string("progress not saved: ") + e.what();
        if (error != lastWriteError) kv::Log::Error(error);
        lastWriteError = error;
    }
}

bool SaveManager::LastWriteFailed() { return !lastWriteError.empty(); }

void SaveManager::ResetForTests() {
    savePath.clear();
    OnSave.Clear();
    savedData = SavedData();
    lastWriteError.clear();
}

}  // namespace QuenlowGames::SaveSystem
