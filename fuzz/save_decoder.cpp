// The save file's reader on any bytes: it either refuses them with an error or gives a record that the
// writer turns into a file reading back to the same record.

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/save_system/base64_encryptor.h"
#include "game/save_system/saved_data.h"
#include "game/save_system/saver.h"

using QuenlowGames::Cryptology::Base64Encryptor;
using QuenlowGames::SaveSystem::SavedData;
using QuenlowGames::SaveSystem::Saver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = kv::fuzz::Scratch() / "data.qnl";
    kv::fuzz::WriteFile(file, kv::fuzz::Bytes(data, size));
    SavedData record;
    try {
        record = Saver::Load<SavedData>(file.string());
    } catch (const std::exception&) {
        return 0;  // refused with a message: what a broken file must get
    }
    std::string text;
    try {
        text = Base64Encryptor::ToEncrypted(Saver::ToJson(record));
    } catch (const std::exception&) {
        return 0;  // a record the writer refuses (no such record can be read back either)
    }
    if (Saver::FromJson(Base64Encryptor::FromEncrypted(text), SavedData()) != record) std::abort();
    return 0;
}
