/*
 * Makes the mesh on first use, named after its object at that moment.
 */
#include "engine/render/dynamic_mesh.h"

#include "engine/core/scene_object.h"

namespace kv {

Mesh& DynamicMesh::GetMesh() {
    if (!mesh_) mesh_ = std::make_shared<Mesh>(Owner().Name());
    return *mesh_;
}

}  // namespace kv
