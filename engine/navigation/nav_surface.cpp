/*
 * Ties a surface to the baker and to the navigation world. Enabling it adds it to the runtime's
 * world, if there is a runtime; disabling or destroying it takes it out. A bake collects root
 * objects and hands them to the baker, which gives the mesh back through SetMesh.
 */
#include "engine/navigation/nav_surface.h"

#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/navigation_baker.h"
#include "engine/navigation/navigation_world.h"

namespace kv {

void NavSurface::Describe(Schema<NavSurface>& s) {
    s.Field("size", &NavSurface::size, InRange(0, 600));
    s.Field("agentRadius", &NavSurface::agentRadius, InRange(0.05, 20));
    s.Field("cellSize", &NavSurface::cellSize, InRange(0.25, 10));
    s.Field("obstacleLayers", &NavSurface::obstacleLayers);
}

namespace {
LayerBits gDefaultObstacleLayers;
}  // namespace

void NavSurface::SetDefaultObstacleLayers(LayerBits layers) { gDefaultObstacleLayers = layers; }

// Copies the default, so a later SetDefaultObstacleLayers leaves this surface as it is.
NavSurface::NavSurface() : obstacleLayers(gDefaultObstacleLayers) {}

NavSurface::~NavSurface() {
    // The world holds a plain pointer to this surface, which must not outlive it.
    if (world_) world_->Remove(*this);
}

void NavSurface::BakeNow() {
    std::vector<SceneObject*> roots;
    if (Scene* scene = Owner().GetScene()) {
        for (size_t i = 0; i < scene->RootCount(); ++i) roots.push_back(&scene->Root(i));
    } else {
        SceneObject* top = &Owner();
        while (top->Parent()) top = top->Parent();
        roots.push_back(top);
    }
    NavigationBaker::BakeSurface(*this, roots);
}

void NavSurface::SetMesh(std::shared_ptr<const NavMesh> mesh) {
    mesh_ = std::move(mesh);
    bakeFailed_ = false;
}

void NavSurface::OnEnable() {
    if (Runtime* runtime = Owner().GetRuntime()) runtime->GetService<NavigationWorld>().Add(*this);
}

void NavSurface::OnDisable() {
    if (world_) world_->Remove(*this);
}

}  // namespace kv
