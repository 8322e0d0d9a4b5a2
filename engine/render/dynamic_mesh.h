#pragma once
// DynamicMesh: a mesh that code fills at run time (the view cone), shown by the MeshRenderer on the same
// object. Copies made by spawning start without a mesh.

#include <memory>

#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace kv {

class DynamicMesh : public Component {
    KV_COMPONENT(DynamicMesh)
public:
    /// The mesh, made empty on first use; changes to it are drawn from the next render on.
    Mesh& GetMesh();
    void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
    /// Null until a mesh is made or set.
    std::shared_ptr<Mesh> SharedMesh() const { return mesh_; }

    void OnCreate() override;
    void OnDestroy() override;

private:
    /// The mesh renderers on this object look their DynamicMesh up again.
    void TellRenderers();
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace kv
