#pragma once
// Registers every component and data asset type of the game by name, for the data files.

#include <filesystem>

namespace GameCore {

/// The name of the game's folder in the user's data folder.
inline constexpr const char* kDataFolderName = "Korvessa";

/// Also gives the persistent data folder its name and fills the mesh library. Safe to call more than once.
void RegisterGameTypes();

/// The game's layer names from `assets`/layers.json (the table Layers::LoadDefaults goes back to) and the
/// layers that navigation surfaces avoid unless a surface says otherwise. Throws when the file is broken;
/// without a file only the engine's "Default" layer is named.
void RegisterGameLayers(const std::filesystem::path& assets);

}  // namespace GameCore
