#pragma once

namespace GameCore {
/// Registers the progression types by name for the data files. Safe to call more than once.
void RegisterProgressionTypes();
}
