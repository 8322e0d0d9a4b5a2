/*
 * Fills TypeRegistry with the engine's built-in component types and installs the layer name
 * lookup, all in one call. It has to run before data that names these types is resolved, because
 * FindComponent returns null for a name not yet added.
 */
#include "engine/engine_types.h"

#include "engine/assets/field_reader.h"
#include "engine/core/type_registry.h"
#include "engine/ui/joystick.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_surface.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/animator.h"
#include "engine/render/render_types.h"
#include "engine/services/audio_source.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"

namespace kv {

void RegisterEngineTypes() {
    SetLayerNameLookup([](std::string_view name) { return Layers::NameToLayer(name); });
    // Each Register call files T::StaticType() under its name, so a new engine component can't be
    // found by name until it is registered too.
    TypeRegistry::Register<Canvas>();
    TypeRegistry::Register<UiRect>();
    TypeRegistry::Register<UiImage>();
    TypeRegistry::Register<UiText>();
    TypeRegistry::Register<UiButton>();
    TypeRegistry::Register<AudioSource>();
    TypeRegistry::Register<BoxCollider>();
    TypeRegistry::Register<SphereCollider>();
    TypeRegistry::Register<CapsuleCollider>();
    TypeRegistry::Register<PhysicsBody>();
    TypeRegistry::Register<NavSurface>();
    TypeRegistry::Register<NavAgent>();
    TypeRegistry::Register<Joystick>();
    TypeRegistry::Register<Animator>();
    // Animator has its own line above although its header is under engine/render.
    RegisterRenderTypes();
}

}  // namespace kv
