#include "engine/navigation/nav_mesh.h"

#include "engine/navigation/nav_mesh_impl.h"

namespace kv {

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NavMesh::~NavMesh() = default;

int NavMesh::PolygonCount() const { return impl_->polygons; }
int NavMesh::VertexCount() const { return impl_->vertices; }
Vec3 NavMesh::BoundsMin() const { return impl_->boundsMin; }
Vec3 NavMesh::BoundsMax() const { return impl_->boundsMax; }
double NavMesh::BakeMilliseconds() const { return impl_->bakeMs; }

}  // namespace kv
