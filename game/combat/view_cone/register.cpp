/*
 * Enters the cone's drawing component and its controller into the engine's type registry, with one
 * call for each type.
 */
#include "game/combat/view_cone/register.h"

#include "engine/core/type_registry.h"
#include "game/combat/view_cone/field_of_view_controller.h"
#include "game/combat/view_cone/field_of_view_presenter.h"

namespace GameCore {

void RegisterViewConeTypes() {
    kv::TypeRegistry::Register<FieldOfViewPresenter>();
    kv::TypeRegistry::Register<FX::FieldOfViewController>();
}

}  // namespace GameCore
