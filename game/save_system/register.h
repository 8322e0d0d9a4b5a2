#pragma once
// The save system's types by name, for the data files.

namespace QuenlowGames::SaveSystem {

/// Safe to call more than once.
void RegisterSaveSystemTypes();

}  // namespace QuenlowGames::SaveSystem
