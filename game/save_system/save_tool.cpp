/*
 * Turns a save file into readable JSON, and JSON back into a save file, passing through a
 * SavedData record both ways. Both directions parse with Saver::FromJson and collect the member
 * names that do not match; Decode only warns of them, while Encode refuses, because its result
 * replaces the player's progress. Failures travel as exceptions to the outer catch of each method,
 * which prints one message and returns an exit code.
 */
#include "game/save_system/save_tool.h"

#include <exception>
#include <stdexcept>

#include "engine/core/json_limits.h"
#include "engine/services/persistent_data.h"
#include "game/save_system/base64_encryptor.h"
#include "game/save_system/saved_data.h"
#include "game/save_system/saver.h"

namespace QuenlowGames::SaveSystem {
namespace {

constexpr const char* kProgram = "korvessa-save";

// Member names may come from a hand-made file and be of any length or number.
std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    // Stops early, so that thousands of names cost no more than a few: with names of 40 characters
    // the text grows 40, 82 and so on to 334, and the loop ends at the eighth.
    for (const auto& n : names) {
        out += (out.empty() ? "" : ", ") + kv::CutShort(n, 40);
        if (out.size() > 300) break;
    }
    return kv::CutShort(out, 300);
}

int Fail(std::ostream& err, const std::string& message) {
    err << kProgram << ": " << message << '\n';
    return SaveTool::kFileError;
}

// The whole file, or a message that already names it.
std::string ReadFile(const std::string& file) {
    std::string text = kv::PersistentData::ReadWholeFile(file);
    if (text.empty()) throw std::runtime_error(file + ": the file is empty");
    return text;
}

}  // namespace

int SaveTool::Decode(const std::string& saveFile, std::ostream& out, std::ostream& err) {
    SavedData record;
    std::vector<std::string> missing, unknown;
    try {
        std::string text = Saver::ReadText(saveFile);
        try {
            // The empty record passed as defaults is what makes members the file lacks show as 0.
            record = Saver::FromJson(Cryptology::Base64Encryptor::FromEncrypted(text), SavedData(), &missing, &unknown);
        } catch (const std::exception& e) {
            // Only decoding and parsing errors get the file's name put in front; one from ReadText
            // goes straight to the outer catch.
            throw std::runtime_error(saveFile + ": " + e.what());
        }
    } catch (const std::exception& e) {
        return Fail(err, e.what());
    }
    // Warnings go to `err`, so `out` receives nothing but the JSON.
    auto warn = [&](const char* what, const std::vector<std::string>& names) {
        if (!names.empty()) err << kProgram << ": warning: " << saveFile << ": " << what << Joined(names) << '\n';
    };
    warn("members missing, shown as 0: ", missing);
    warn("members not in the record, left out: ", unknown);
    out << Saver::ToJson(record, true) << '\n';
    return kOk;
}

int SaveTool::Encode(const std::string& jsonFile, const std::string& saveFile, std::ostream& err) {
    // Checked first: a wrong target is a wrong argument, whatever the JSON holds.
    try {
        kv::PersistentData::WriteTarget(saveFile);
    } catch (const std::exception& e) {
        err << kProgram << ": " << kv::ShownText(e.what(), 400) << "; give the path of a save file\n";
        return kBadTarget;
    }
    SavedData record;
    try {
        std::string text = ReadFile(jsonFile);
        std::vector<std::string> missing, unknown;
        try {
            record = Saver::FromJson(text, SavedData(), &missing, &unknown);
        } catch (const std::exception& e) {
            throw std::runtime_error(jsonFile + ": " + e.what());
        }
        // A misspelt member would otherwise become a silent 0 in the player's progress.
        if (!missing.empty()) throw std::runtime_error(jsonFile + ": members missing: " + Joined(missing));
        if (!unknown.empty()) throw std::runtime_error(jsonFile + ": members not in the record: " + Joined(unknown));
        // Reached only once every check has passed, so refused JSON leaves the old save file as it
        // was.
        Saver::Save(record, saveFile);
    } catch (const std::exception& e) {
        return Fail(err, e.what());
    }
    return kOk;
}

}  // namespace QuenlowGames::SaveSystem
