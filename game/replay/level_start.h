#pragma once
// korvessa --level NAME: a throwaway save whose level position is that level's, so the game starts there
// (with the level's start menu, as any level begins) and the player's own progress is never touched.

#include <filesystem>
#include <string>

namespace GameCore::Replay {

/// Writes `dataFolder`/data.qnl holding only the level position of the scene named `name` (its build list
/// path, its file name, or that without ".scene.json", in any case); every other field takes the authored
/// defaults when the game reads it. Throws std::runtime_error listing the playable levels when no scene of
/// the build list has that name, or the scene is not playable.
void WriteSaveAtLevel(const std::filesystem::path& dataFolder, const std::filesystem::path& assets,
                      const std::string& buildList, const std::string& name);

}  // namespace GameCore::Replay
