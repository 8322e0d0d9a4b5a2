/*
 * Registers five component types through one template call each; registering a further component
 * here takes its header and one more line, and the calls use nothing from each other.
 */
#include "engine/render/render_types.h"

#include "engine/core/type_registry.h"
#include "engine/render/camera.h"
#include "engine/render/dynamic_mesh.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace kv {

void RegisterRenderTypes() {
    TypeRegistry::Register<Camera>();
    TypeRegistry::Register<MeshRenderer>();
    TypeRegistry::Register<DynamicMesh>();
    TypeRegistry::Register<ParticleSystem>();
    TypeRegistry::Register<Light>();
}

}  // namespace kv
