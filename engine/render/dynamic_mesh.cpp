/*
 * Makes the mesh on first request, named after its object, and resets dynamicKnown_ on the
 * object's MeshRenderers when this component is created or destroyed.
 */
#include "engine/render/dynamic_mesh.h"

#include "engine/core/scene_object.h"
#include "engine/render/mesh_renderer.h"

namespace kv {

Mesh& DynamicMesh::GetMesh() {
    if (!mesh_) mesh_ = std::make_shared<Mesh>(Owner().Name());
    return *mesh_;
}

void DynamicMesh::OnCreate() { TellRenderers(); }
void DynamicMesh::OnDestroy() { TellRenderers(); }

void DynamicMesh::TellRenderers() {
    for (const auto& c : Owner().Components()) {
        if (auto* r = ComponentCast<MeshRenderer>(c.get())) r->dynamicKnown_ = false;
    }
}

}  // namespace kv
