#pragma once
// Registers the event asset types of the shared libraries by name, for the data files.

/// Safe to call more than once.
void RegisterLibraryTypes();
