#include "game/save_system/save_manager.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "engine/core/file_reader.h"
#include "engine/core/log.h"
#include "engine/services/persistent_data.h"
#include "game/save_system/saver.h"

namespace QuenlowGames::SaveSystem {
namespace {

constexpr int kAsideKept = 5;

std::string Joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// The numbers of the files moved aside before ("data.qnl.corrupt-3" is 3), oldest first.
std::vector<long> AsideNumbers(const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + ".corrupt-";
    std::vector<long> numbers;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        numbers.push_back(std::stol(digits));
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Moves a broken file aside under the next number, never over an earlier one, and keeps the newest few.
std::string MoveAside(const std::string& path) {
    const std::filesystem::path file(path);
    std::vector<long> numbers = AsideNumbers(file);
    const std::string aside = path + ".corrupt-" + std::to_string(numbers.empty() ? 1 : numbers.back() + 1);
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) return "; could not move it aside to " + aside + ": " + ec.message();
    for (size_t i = 0; i + kAsideKept <= numbers.size(); ++i) {
        std::filesystem::remove(path + ".corrupt-" + std::to_string(numbers[i]), ec);
    }
    return "; moved it aside to " + aside;
}

}  // namespace

const std::string& SaveManager::SavePath() {
    if (savePath.empty()) savePath = (kv::PersistentData::Folder() / "data.qnl").string();
    return savePath;
}

void SaveManager::Init(SavedData defaults) {
    newGame = defaults;
    // The file is older than the record: reading it back would lose the levels played since it failed.
    if (!lastWriteError.empty()) {
        kv::Log::Warning("the last save of " + SavePath() + " failed: keeping the progress in memory");
        return;
    }
    // The file could not be read: it is still the player's, and this process never writes over it.
    if (!unreadable.empty()) return;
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
    } catch (const kv::FileReadError& e) {
        using Why = kv::FileReadError::Why;
        if (e.Cause() == Why::Denied || e.Cause() == Why::Other) {
            // Only a file that was read and failed to decode is broken; this one may be perfectly good.
            unreadable = e.what();
            kv::Log::Error(unreadable + "; playing from the defaults, and not saving over it (the progress of this "
                                        "run is not kept; fix the file's permissions and restart)");
            savedData = defaults;
            return savedData;
        }
        if (e.Cause() == Why::Missing) {
            savedData = defaults;
            return savedData;
        }
        kv::Log::Error(std::string("unreadable save file: ") + e.what() + MoveAside(path) + "; starting from the defaults");
        savedData = defaults;
        return savedData;
    } catch (const std::exception& e) {
        // Starting over beats a game that cannot start; the old bytes are kept for whoever wants them.
        kv::Log::Error(std::string("unreadable save file: ") + e.what() + MoveAside(path) + "; starting from the defaults");
        savedData = defaults;
        return savedData;
    }
    if (const auto changed = savedData.ClampToRanges(&defaults); !changed.empty()) {
        kv::Log::Warning(path + ": values the game cannot carry, brought into range: " + Joined(changed));
    }
    return savedData;
}

void SaveManager::SaveLocal() {
    OnSave.Raise();
    if (!unreadable.empty()) {
        if (!toldNotSaving) kv::Log::Warning("progress not saved: " + unreadable + ", and it is not written over");
        toldNotSaving = true;
        return;
    }
    // A value the game cannot carry (an infinite fire rate after many cards) would make every later save
    // fail; it is brought into range instead, so the save always goes on being written.
    if (const auto changed = savedData.ClampToRanges(&newGame); !changed.empty()) {
        // A statistic the cards keep raising past its range would say the same at every save.
        const std::string warning = "progress for " + SavePath() + ": values brought into range before saving: " + Joined(changed);
        if (warning != lastClampWarning) kv::Log::Warning(warning);
        lastClampWarning = warning;
    }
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

std::string SaveManager::NotSavingReason() {
    if (!unreadable.empty()) return unreadable;
    if (!lastWriteError.empty()) return lastWriteError.substr(std::string("progress not saved: ").size());
    return {};
}

void SaveManager::ResetForTests() {
    savePath.clear();
    OnSave.Clear();
    savedData = SavedData();
    lastWriteError.clear();
    unreadable.clear();
    toldNotSaving = false;
    lastClampWarning.clear();
    newGame = SavedData();
}

}  // namespace QuenlowGames::SaveSystem
