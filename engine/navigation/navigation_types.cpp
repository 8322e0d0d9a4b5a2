/*
 * Enters the surface and agent components in the type registry, with one call for each.
 */
#include "engine/navigation/navigation_types.h"

#include "engine/core/type_registry.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_surface.h"

namespace kv {

void RegisterNavigationTypes() {
    TypeRegistry::Register<NavSurface>();
    TypeRegistry::Register<NavAgent>();
}

}  // namespace kv
