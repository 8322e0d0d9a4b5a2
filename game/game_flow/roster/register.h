#pragma once

namespace GameCore {
/// Registers the enemy roster by name.
void RegisterRosterTypes();
}
