#pragma once

namespace GameCore {
/// Registers the combat types by name for the data files. Safe to call more than once.
void RegisterCombatTypes();
}
