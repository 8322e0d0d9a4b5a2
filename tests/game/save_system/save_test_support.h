#pragma once
// A save folder of its own for each test, and readable records in failure messages.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "engine/services/persistent_data.h"
#include "game/save_system/base64_encryptor.h"
#include "game/save_system/save_manager.h"
#include "game/save_system/saved_data.h"
#include "game/save_system/saver.h"
#include "tests/support/temp_assets.h"

namespace QuenlowGames::SaveSystem {

inline void PrintTo(const SavedData& d, std::ostream* os) { *os << Saver::ToJson(d); }

namespace test {

/// Points the persistent data folder at a fresh temporary folder and starts the save system afresh.
class SaveFolderTest : public ::testing::Test {
protected:
    SaveFolderTest() {
        kv::PersistentData::SetFolder(folder.Path());
        SaveManager::ResetForTests();
    }
    ~SaveFolderTest() override {
        SaveManager::ResetForTests();
        kv::PersistentData::SetFolder({});
    }

    std::filesystem::path SaveFile() const { return folder.Path() / "data.qnl"; }
    /// Where the n-th broken file is moved aside; the first in a fresh folder is 1.
    std::filesystem::path CorruptFile(int n = 1) const { return folder.Path() / ("data.qnl.corrupt-" + std::to_string(n)); }
    std::string SaveFileJson() const {
        return Cryptology::Base64Encryptor::Decrypt(kv::PersistentData::ReadWholeFile(SaveFile()));
    }
    void WriteSaveFile(const std::string& bytes) const { folder.Write("data.qnl", bytes); }

    kv::test::TempFolder folder;
};

/// Values in every field, none of them equal to another record's, floats that need their digits.
inline SavedData SampleRecord() { return SavedData(7, 340, 1250, 5.5f, 10.2f, 1.3f, 0.15f, 180, 12, 3); }
inline SavedData DefaultRecord() { return SavedData(1, 0, 100, 4.0f, 2.5f, 1.0f, 0.05f, 100, 1, 0); }

}  // namespace test
}  // namespace QuenlowGames::SaveSystem
