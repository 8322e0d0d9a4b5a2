/*
 * Reads the ordered list of scene paths from a JSON file and maps between build index and path.
 * Load accepts the list whole or throws an AssetError that names the file and the offending field.
 * An index is simply a position in the file's array, so reordering the entries renumbers the
 * scenes.
 */
#include "engine/scenes/build_list.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/assets/scene_file_reader.h"

namespace kv {

BuildList BuildList::Load(const AssetDatabase& db, const std::string& path) {
    std::string text = db.ReadText(path);
    nlohmann::json j = ParseAssetJson(text, path);
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        throw AssetError(path, "", "scenes", "a build list needs {\"scenes\": [\"scenes/....scene.json\", ...]}");
    }
    std::vector<std::string> paths;
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
        const auto& e = j["scenes"][i];
        if (!e.is_string()) throw AssetError(path, "", "scenes[" + std::to_string(i) + "]", "expected a scene path");
        paths.push_back(AssetDatabase::Normalize(e.get<std::string>()));
    }
    if (paths.empty()) throw AssetError(path, "", "scenes", "the build list is empty");
    return BuildList(std::move(paths));
}

const std::string& BuildList::PathOf(int buildIndex) const {
    // With 3 scenes, indices 0 to 2 pass.
    if (buildIndex < 0 || buildIndex >= Count()) {
        throw std::out_of_range("build index " + std::to_string(buildIndex) + " is outside the build list of " +
                                std::to_string(Count()) + " scenes");
    }
    return paths_[static_cast<size_t>(buildIndex)];
}

// Compares exact text, so the path must be spelled as Normalize leaves it. A scene listed twice
// yields its first index.
int BuildList::IndexOf(const std::string& path) const {
    for (size_t i = 0; i < paths_.size(); ++i) {
        if (paths_[i] == path) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace kv
