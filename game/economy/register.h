#pragma once

namespace GameCore {
/// Registers the coin and purchase types, and the methods scene data may call on them. Safe to call more
/// than once.
void RegisterEconomyTypes();
}
