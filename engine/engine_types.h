#pragma once
// Registers the engine's own component types by name for the data files and connects the layer names
// of the physics table to the data reader. Safe to call more than once.

namespace kv {
void RegisterEngineTypes();
}
