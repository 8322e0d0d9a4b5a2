#pragma once

namespace GameCore {
/// Registers the view cone's components by name.
void RegisterViewConeTypes();
}
