#pragma once
// The level checker behind korvessa-check: loads every scene of the build list with the templates and
// assets it reaches, without playing, and lists every problem it finds, including those that loading
// alone lets through (a route point off the water, an enemy inside a rock, a level nobody can win).

#include <filesystem>
#include <string>
#include <vector>

namespace GameCore::Tools {

struct LevelProblem {
    std::string file;    // relative to the assets folder
    std::string object;  // object path in the file, or empty
    std::string field;   // or empty
    std::string what;
    /// "file: object 'A/B': field 'x': what", leaving out the parts that are empty.
    std::string Text() const;
};

/// Checks the assets folder against its build list. Registers the game's types and reads the folder's
/// layer table; makes an asset database of its own current for the duration of the call.
std::vector<LevelProblem> CheckLevels(const std::filesystem::path& assets,
                                      const std::string& buildList = "build_list.json");

}  // namespace GameCore::Tools
