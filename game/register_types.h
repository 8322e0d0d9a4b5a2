#pragma once
// Registers every component and data asset type of the game by name, for the data files.

namespace GameCore {

/// Safe to call more than once.
void RegisterGameTypes();

}  // namespace GameCore
