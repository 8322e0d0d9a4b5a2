#pragma once
// Registers NavSurface and NavAgent by name for the data files. Safe to call more than once.

namespace kv {
void RegisterNavigationTypes();
}
