#pragma once
// The ordered scenes of the game (assets/build_list.json), the start-up scene first.

#include <string>
#include <vector>

namespace kv {

class AssetDatabase;

class BuildList {
public:
    BuildList() = default;
    explicit BuildList(std::vector<std::string> scenePaths) : paths_(std::move(scenePaths)) {}
    /// Reads {"scenes": ["scenes/Transition.scene.json", ...]}; throws AssetError naming the file.
    static BuildList Load(const AssetDatabase& db, const std::string& path = "build_list.json");

    int Count() const { return static_cast<int>(paths_.size()); }
    /// Throws std::out_of_range for an index outside the list.
    const std::string& PathOf(int buildIndex) const;
    /// -1 when the path is not in the list.
    int IndexOf(const std::string& path) const;

private:
    std::vector<std::string> paths_;
};

}  // namespace kv
