#include "game/replay/level_start.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/scenes/build_list.h"
#include "game/save_system/base64_encryptor.h"

namespace GameCore::Replay {
namespace {
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
bool Has(const std::string& path, const char* a, const char* b) {
    return path.find(a) != std::string::npos || path.find(b) != std::string::npos;
}
}  // namespace

void WriteSaveAtLevel(const std::filesystem::path& dataFolder, const std::filesystem::path& assets,
                      const std::string& buildList, const std::string& name) {
    kv::AssetDatabase db(assets);
    const kv::BuildList list = kv::BuildList::Load(db, buildList);
    // The level sequence as the level manager builds it: tutorials first, then the other playable scenes.
    std::vector<std::string> tutorials, levels;
    for (int i = 0; i < list.Count(); ++i) {
        const std::string& path = list.PathOf(i);
        if (Has(path, "Transition", "transition")) continue;
        (Has(path, "Tutorial", "tutorial") ? tutorials : levels).push_back(path);
    }
    auto matches = [&](const std::string& path) {
        const std::string file = std::filesystem::path(path).filename().string();
        const std::string stem = file.size() > 11 && file.ends_with(".scene.json") ? file.substr(0, file.size() - 11) : file;
        const std::string n = Lower(name);
        return n == Lower(path) || n == Lower(file) || n == Lower(stem);
    };
    int ui = 0, position = 0;
    bool found = false;
    for (size_t i = 0; i < tutorials.size() && !found; ++i) {
        // A tutorial is played from the list with the tutorials in it.
        if (matches(tutorials[i])) found = true, ui = static_cast<int>(i) + 1, position = static_cast<int>(i);
    }
    for (size_t i = 0; i < levels.size() && !found; ++i) {
        // Past the tutorials they are dropped from the list, so the position counts the others only; the
        // level number is the one the first round shows it with: the game's n-th level sits at position
        // n - 1 of that list, round and round, so the levels before the tutorials' count come after the wrap.
        if (!matches(levels[i])) continue;
        found = true;
        position = static_cast<int>(i);
        ui = position + 1 > static_cast<int>(tutorials.size()) ? position + 1 : position + 1 + static_cast<int>(levels.size());
    }
    if (!found) {
        std::string known;
        for (const auto* group : {&tutorials, &levels}) {
            for (const auto& p : *group) {
                std::string stem = std::filesystem::path(p).filename().string();
                if (stem.ends_with(".scene.json")) stem.resize(stem.size() - 11);
                known += (known.empty() ? "" : ", ") + stem;
            }
        }
        throw std::runtime_error("--level " + name + ": no playable level of " + buildList + " has that name (" + known + ")");
    }
    std::filesystem::create_directories(dataFolder);
    const std::string record = "{\"uiLevelIndex\":" + std::to_string(ui) + ",\"currentLevelIndex\":" + std::to_string(position) + "}";
    std::ofstream out(dataFolder / "data.qnl", std::ios::binary);
    out << QuenlowGames::Cryptology::Base64Encryptor::Encrypt(record);
    if (!out) throw std::runtime_error("--level: cannot write a save into " + dataFolder.string());
}

}  // namespace GameCore::Replay
