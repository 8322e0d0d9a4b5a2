/*
 * Answers questions about a baked mesh without changing it. Counts, bounds and bake time were
 * stored by the bake and are simply handed back, while triangles and nearest points are worked out
 * from Detour's tiles on each call. SamplePosition makes its own Detour query each time, so calls
 * share nothing but the mesh.
 */
#include "engine/navigation/nav_mesh.h"

#include <cmath>
#include <memory>

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "engine/navigation/nav_mesh_impl.h"

namespace kv {

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is a complete type; the header only declares it.
NavMesh::~NavMesh() = default;

int NavMesh::PolygonCount() const { return impl_->polygons; }
int NavMesh::VertexCount() const { return impl_->vertices; }
Vec3 NavMesh::BoundsMin() const { return impl_->boundsMin; }
Vec3 NavMesh::BoundsMax() const { return impl_->boundsMax; }
double NavMesh::BakeMilliseconds() const { return impl_->bakeMs; }

namespace {
// Detour may hand over polygons in several batches, so the best point is kept between calls to
// process. Distances are squared and ignore height.
class ClosestPoly : public dtPolyQuery {
public:
    ClosestPoly(const dtNavMeshQuery& query, const float* p) : query_(query), p_(p) {}
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float c[3];
            if (dtStatusFailed(query_.closestPointOnPoly(refs[i], p_, c, nullptr))) continue;
            const float d = dtVdist2DSqr(p_, c);
            if (d < best) {
                best = d;
                dtVcopy(point, c);
            }
        }
    }
    // Stays infinite when no polygon yields a point, which is above any finite squared limit.
    float best = INFINITY;
    float point[3] = {};

private:
    const dtNavMeshQuery& query_;
    const float* p_;
};
}  // namespace

std::vector<std::array<Vec3, 3>> NavMesh::Triangles() const {
    std::vector<std::array<Vec3, 3>> out;
    const dtNavMesh* nav = impl_->nav;
    if (!nav) return out;
    auto at = [](const float* v) { return Vec3{v[0], v[1], v[2]}; };
    for (int t = 0; t < nav->getMaxTiles(); ++t) {
        const dtMeshTile* tile = nav->getTile(t);
        // Unused tile slots have no header.
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            const float* first = &tile->verts[poly.verts[0] * 3];
            // Detour's polygons are convex, so a fan from the first corner covers them: five
            // corners give (0,1,2), (0,2,3) and (0,3,4).
            for (int k = 2; k < poly.vertCount; ++k) {
                out.push_back({at(first), at(&tile->verts[poly.verts[k - 1] * 3]), at(&tile->verts[poly.verts[k] * 3])});
            }
        }
    }
    return out;
}

bool NavMesh::SamplePosition(Vec3 position, float maxDistance, Vec3& hit) const {
    // Written as a negation so that a NaN distance is refused too.
    if (!impl_->nav || !(maxDistance >= 0)) return false;
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query(dtAllocNavMeshQuery(), dtFreeNavMeshQuery);
    if (!query || dtStatusFailed(query->init(impl_->nav, 64))) return false;
    const float p[3] = {position.x, position.y, position.z};
    const float center[3] = {position.x, (impl_->boundsMin.y + impl_->boundsMax.y) * 0.5f, position.z};
    // Half sizes around the mesh's middle height, so position.y does not affect which polygons are
    // found. With maxDistance 5, a point 4 away in both x and z is inside this box, but 32 > 25
    // rejects it below.
    const float extents[3] = {maxDistance, 1000.0f, maxDistance};
    dtQueryFilter filter;
    ClosestPoly closest(*query, p);
    query->queryPolygons(center, extents, &filter, &closest);
    if (closest.best > maxDistance * maxDistance) return false;  // none found, or only in the box's corners
    hit = {closest.point[0], closest.point[1], closest.point[2]};
    return true;
}

}  // namespace kv
