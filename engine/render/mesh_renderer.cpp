#include "engine/render/mesh_renderer.h"

#include "engine/core/scene_object.h"
#include "engine/render/dynamic_mesh.h"
#include "engine/render/mesh_library.h"
#include "engine/render/render_system.h"

namespace kv {

void MeshRenderer::Describe(Schema<MeshRenderer>& s) {
    s.Field("mesh", &MeshRenderer::mesh);
    s.Field("color", &MeshRenderer::color);
    s.Field("secondColor", &MeshRenderer::secondColor);
    s.Field("unlit", &MeshRenderer::unlit);
    s.Field("doubleSided", &MeshRenderer::doubleSided);
}

std::shared_ptr<const Mesh> MeshRenderer::CurrentMesh() {
    // While drawn (joined), every component of the object has been created, so the DynamicMeshes' own
    // OnCreate and OnDestroy say when to look again; otherwise (an inactive object) look every time.
    if (!renderSystem_ || !dynamicKnown_ || (dynamic_.LifeToken() && !dynamic_)) {
        dynamic_ = Owner().GetComponent<DynamicMesh>();
        dynamicKnown_ = true;
    }
    if (DynamicMesh* d = dynamic_.Get()) {
        if (auto m = d->SharedMesh()) return m;
    }
    // The name may change at run time (a ship's model swap); look it up again only then.
    if (mesh != resolvedName_) {
        resolvedName_ = mesh;
        resolved_ = MeshLibrary::Get(mesh);
    }
    return resolved_;
}

MeshRenderer::~MeshRenderer() {
    RenderSystem::Leave(*this);
    // The object's placement outlives its components (they go first when it is freed).
    if (watching_) Owner().Place().RemoveWatcher(*this);
}
void MeshRenderer::OnEnable() {
    dynamicKnown_ = false;
    placementMoved_ = true;
    if (!watching_) {
        Place().AddWatcher(*this);
        watching_ = true;
    }
    RenderSystem::Join(*this);
}
void MeshRenderer::PlacementChanged() {
    placementMoved_ = true;
    // While frames are drawn the next one reads the placement again anyway; while none are, a ball flying
    // unseen needs telling once, not every step, until a draw reads it.
    if (renderSystem_ && renderSystem_->Draws()) return;
    Owner().Place().RemoveWatcher(*this);
    watching_ = false;
}

void MeshRenderer::ListenAgain() {
    if (watching_) return;
    Place().AddWatcher(*this);
    watching_ = true;
}

void MeshRenderer::OnDisable() {
    RenderSystem::Leave(*this);
    if (watching_) {
        Place().RemoveWatcher(*this);
        watching_ = false;
    }
}

}  // namespace kv
