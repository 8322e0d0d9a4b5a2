/*
 * Turns a surface's settings and the outlines of its obstacles into a one-tile Detour mesh.
 * InputOf gathers what a bake needs from the scene, and Bake then works from that input alone,
 * passing it through Recast's stages in a fixed order. Fresh and stored tile data both end in
 * MeshOf, so they give the same kind of mesh. Install hooks this into scene building, where stored
 * meshes are tried first. Failures travel as exceptions, and BakeSurface adds the object's path to
 * those from the bake.
 */
#include "engine/navigation/navigation_baker.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/navigation/nav_bake_store.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_impl.h"
#include "engine/navigation/nav_surface.h"
#include "engine/navigation/nav_tile_check.h"
#include "engine/physics/collider.h"
#include "engine/physics/world_shape.h"
#include "engine/scenes/scene_manager.h"

namespace kv {
namespace {

constexpr int kCircleSides = 12;
constexpr float kAgentHeight = 2.0f;
constexpr float kCellHeight = 0.2f;
constexpr int kMaxCellsAcross = 4096;  // keeps a mistyped size from allocating gigabytes

// Active in its own tree: works on detached trees, where ActiveInHierarchy is always false.
bool ActiveInTree(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->Parent()) {
        if (!p->ActiveSelf() || p->IsBeingDestroyed()) return false;
    }
    return true;
}

// Twice the signed area of the triangle o, a, b: positive for a left turn, 0 when the points are
// in line. (0,0), (1,0), (1,1) gives 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Andrew's monotone chain; counter-clockwise, no repeated or collinear points.
NavFootprint ConvexHull(std::vector<Vec2> points) {
    std::sort(points.begin(), points.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Too few points for an area; Footprints drops such results by their size.
    if (points.size() < 3) return points;
    NavFootprint hull(2 * points.size());
    size_t k = 0;
    // The lower chain, left to right. A point that would make a right turn or lie on a straight
    // line is popped before the next one goes in.
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // The upper chain, back from right to left. It starts at the second last point because the
    // last is already in, and `lower` keeps it from popping the finished lower chain.
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // The walk ends on the point it began with, so the repeat is cut off: a square's five entries
    // become four. Points all in one line shrink to two.
    hull.resize(k - 1);
    return hull;
}

// A polygon around the circle, not inside it, so that the whole ball is cut out.
void AddCircle(std::vector<Vec2>& points, Vec2 c, float r) {
    // Pushes the corners out until the middles of the sides touch the circle: with 12 sides,
    // cos(15°) makes a radius of 1 about 1.035.
    const float outer = r / std::cos(Mathf::PI / kCircleSides);
    for (int i = 0; i < kCircleSides; ++i) {
        const float a = 2 * Mathf::PI * static_cast<float>(i) / kCircleSides;
        points.push_back({c.x + outer * std::cos(a), c.y + outer * std::sin(a)});
    }
}

NavFootprint FootprintOf(const WorldShape& s) {
    std::vector<Vec2> points;
    switch (s.kind) {
        case ColliderShape::Box:
            // Each bit of i picks the sign on one axis, so 5 (binary 101) is +x, -y, +z. All eight
            // corners are needed because a tilted box can cast any of them on the outline.
            for (int i = 0; i < 8; ++i) {
                const Vec3 corner{(i & 1) ? s.halfExtents.x : -s.halfExtents.x,
                                  (i & 2) ? s.halfExtents.y : -s.halfExtents.y,
                                  (i & 4) ? s.halfExtents.z : -s.halfExtents.z};
                const Vec3 p = s.center + s.rotation * corner;
                points.push_back({p.x, p.z});
            }
            break;
        case ColliderShape::Sphere:
            AddCircle(points, {s.center.x, s.center.z}, s.radius);
            break;
        case ColliderShape::Capsule: {
            // From the centre to the middle of one rounded end. The hull around both circles is
            // the capsule's shadow; when it stands upright the circles coincide and the hull drops
            // the duplicates.
            const Vec3 axis = s.rotation * Vec3::Up() * s.halfSegment;
            AddCircle(points, {s.center.x + axis.x, s.center.z + axis.z}, s.radius);
            AddCircle(points, {s.center.x - axis.x, s.center.z - axis.z}, s.radius);
            break;
        }
    }
    return ConvexHull(std::move(points));
}

// Owns one Recast object, so that a Check that throws halfway through Bake still frees what the
// earlier stages allocated.
template <class T, void (*Free)(T*)>
struct RecastPtr {
    T* p;
    explicit RecastPtr(T* ptr) : p(ptr) {
        if (!p) throw std::runtime_error("out of memory");
    }
    ~RecastPtr() { Free(p); }
    RecastPtr(const RecastPtr&) = delete;
    RecastPtr& operator=(const RecastPtr&) = delete;
    T& operator*() const { return *p; }
    T* operator->() const { return p; }
};

// Recast and Detour's builder report failure by returning false; this turns it into an exception
// naming the step.
void Check(bool ok, const char* step) {
    if (!ok) throw std::runtime_error(std::string("the bake failed at ") + step);
}

// Takes `data` (allocated by Detour), freeing it on failure. The counts and the walkable extent come from
// the tile itself, so a stored mesh reads exactly as a fresh bake.
std::unique_ptr<NavMesh::Impl> MeshOf(unsigned char* data, int dataSize) {
    auto impl = std::make_unique<NavMesh::Impl>();
    impl->nav = dtAllocNavMesh();
    if (!impl->nav) {
        dtFree(data);
        throw std::runtime_error("out of memory");
    }
    // The flag makes the mesh free `data` along with itself, but only once init has succeeded.
    // Until then it must be freed here, while impl frees the dtNavMesh.
    if (dtStatusFailed(impl->nav->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        throw std::runtime_error("Detour refused the mesh data");
    }
    // The cast picks the public const overload of getTile; the non-const one is private to Detour.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(impl->nav)->getTile(0);
    impl->polygons = tile->header->polyCount;
    impl->vertices = tile->header->vertCount;
    Vec3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
    for (int i = 0; i < tile->header->vertCount; ++i) {
        const float* v = &tile->verts[i * 3];
        lo = Vec3::Min(lo, {v[0], v[1], v[2]});
        hi = Vec3::Max(hi, {v[0], v[1], v[2]});
    }
    impl->boundsMin = lo;
    impl->boundsMax = hi;
    return impl;
}

}  // namespace

void NavigationBaker::Install(SceneManager& scenes) {
    // The store's file is looked up under assetsRoot, while the scene's own path is passed on
    // unchanged for the warnings.
    scenes.AddBuildStep([](SceneBuild& build) {
        std::vector<SceneObject*> roots;
        roots.reserve(build.roots.size());
        for (auto& r : build.roots) roots.push_back(r.get());
        // A load reads the mesh baked ahead of time; only a stale or missing one is baked here.
        NavBakeStore::LoadOrBake(roots, build.path, build.assetsRoot / NavBakeStore::FileFor(build.path));
    });
}

void NavigationBaker::BakeSurfaces(const std::vector<SceneObject*>& roots) {
    for (SceneObject* root : roots) {
        // `true` includes inactive surfaces. All roots go along with each one, since obstacles may
        // stand anywhere in the scene.
        for (NavSurface* surface : root->GetComponentsInChildren<NavSurface>(true)) BakeSurface(*surface, roots);
    }
}

NavBakeInput NavigationBaker::InputOf(const NavSurface& surface, const std::vector<SceneObject*>& roots) {
    NavBakeInput input;
    input.center = surface.Place().Position();
    input.size = surface.size;
    input.agentRadius = surface.agentRadius;
    input.cellSize = surface.cellSize;
    input.footprints = Footprints(roots, surface.obstacleLayers);
    return input;
}

void NavigationBaker::BakeSurface(NavSurface& surface, const std::vector<SceneObject*>& roots) {
    const NavBakeInput input = InputOf(surface, roots);
    try {
        // SetMesh is reached only when Bake returns, so a failed bake leaves the surface's present
        // mesh in place.
        surface.SetMesh(Bake(input));
    } catch (const std::exception& e) {
        throw std::runtime_error("navigation surface '" + surface.Owner().Path() + "': " + e.what());
    }
}

std::vector<NavFootprint> NavigationBaker::Footprints(const std::vector<SceneObject*>& roots, LayerBits layers) {
    std::vector<NavFootprint> out;
    for (SceneObject* root : roots) {
        // Inactive objects are fetched as well and then sorted out by ActiveInTree, which also
        // works before the tree is part of a live scene.
        for (Collider* c : root->GetComponentsInChildren<Collider>(true)) {
            const SceneObject& o = c->Owner();
            if (c->IsTrigger() || !c->Enabled() || !layers.Contains(o.Layer()) || !ActiveInTree(o)) continue;
            const Placement& p = o.Place();
            // The obstacle's scale and rotation count here, unlike the surface's. The footprint
            // keeps no height, so a collider cuts the water whatever its y.
            NavFootprint f = FootprintOf(WorldShape::Of(*c, p.Position(), p.Rotation(), p.LossyScale()));
            if (f.size() >= 3) out.push_back(std::move(f));
        }
    }
    return out;
}

std::shared_ptr<const NavMesh> NavigationBaker::Bake(const NavBakeInput& in) {
    const auto started = std::chrono::steady_clock::now();
    // The negated comparisons also refuse NaN.
    if (!(in.cellSize > 0) || !(in.size.x > 0) || !(in.size.y > 0) || !(in.agentRadius >= 0)) {
        throw std::runtime_error("size and cellSize must be above 0 and agentRadius not below 0");
    }
    // The default 120 units at 0.3 make 400 cells. This comes before any conversion to int or
    // allocation.
    if (in.size.x / in.cellSize > kMaxCellsAcross || in.size.y / in.cellSize > kMaxCellsAcross) {
        throw std::runtime_error("more than " + std::to_string(kMaxCellsAcross) + " cells across: raise cellSize");
    }

    rcConfig cfg{};
    cfg.cs = in.cellSize;
    cfg.ch = kCellHeight;
    cfg.walkableSlopeAngle = 45.0f;
    cfg.walkableHeight = static_cast<int>(std::ceil(kAgentHeight / cfg.ch));
    cfg.walkableClimb = 1;
    // Recast counts in cells, and rounding up never gives less clearance than asked: 1.2 at 0.3 is
    // 4 cells, while 1.0 at 0.3 is 3.33 and also becomes 4.
    cfg.walkableRadius = static_cast<int>(std::ceil(in.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Areas in cells, so their real size follows cellSize: at 0.3, 64 cells are 5.76 square units.
    // Isolated patches below that are dropped, and regions below mergeRegionArea are joined to
    // neighbours where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    const float x0 = in.center.x - in.size.x * 0.5f, x1 = in.center.x + in.size.x * 0.5f;
    const float z0 = in.center.z - in.size.y * 0.5f, z1 = in.center.z + in.size.y * 0.5f;
    const float y = in.center.y;
    // The quad is flat, so the box is given a unit above and below it to have some height.
    cfg.bmin[0] = x0, cfg.bmin[1] = y - 1, cfg.bmin[2] = z0;
    cfg.bmax[0] = x1, cfg.bmax[1] = y + 1, cfg.bmax[2] = z1;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    RecastPtr<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    Check(rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch), "the heightfield");
    // The water: two triangles wound so that their normal points up, or Recast finds them too steep.
    const float verts[] = {x0, y, z0, x0, y, z1, x1, y, z1, x1, y, z0};
    const int tris[] = {0, 1, 2, 0, 2, 3};
    // 0 is Recast's null area; the next call marks the triangles that are flat enough as walkable.
    unsigned char areas[2] = {0, 0};
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, 4, tris, 2, areas);
    Check(rcRasterizeTriangles(&ctx, verts, 4, tris, areas, 2, *solid, cfg.walkableClimb), "rasterising");

    RecastPtr<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    Check(rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf), "the compact heightfield");
    // Footprints go before the erosion, so that ships keep their radius from obstacles as from the edge.
    std::vector<float> poly;
    for (const NavFootprint& f : in.footprints) {
        poly.clear();
        // A footprint's second coordinate is world z.
        for (Vec2 p : f) poly.insert(poly.end(), {p.x, y, p.y});
        // The band of 10 up and down covers the whole grid, which spans only 1 each way, so the
        // outline alone decides which cells are cut.
        rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(f.size()), y - 10, y + 10, RC_NULL_AREA, *chf);
    }
    Check(rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf), "the erosion");
    // The regions are grown from this distance field, so it must be built after the last change to
    // the walkable area and before them.
    Check(rcBuildDistanceField(&ctx, *chf), "the distance field");
    Check(rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea), "the regions");

    RecastPtr<rcContourSet, rcFreeContourSet> contours(rcAllocContourSet());
    Check(rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours), "the contours");
    RecastPtr<rcPolyMesh, rcFreePolyMesh> mesh(rcAllocPolyMesh());
    Check(rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *mesh), "the polygons");
    // Happens when the erosion eats everything: a surface 2 units wide at the default settings is
    // 7 cells across and loses 4 from each side.
    if (mesh->npolys == 0) throw std::runtime_error("nothing walkable remains");
    // Detour's default filter skips polygons whose flags are 0.
    for (int i = 0; i < mesh->npolys; ++i) mesh->flags[i] = mesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    // No detail mesh is passed, so Detour triangulates the polygons itself. The agent sizes here
    // are in world units, not in cells as in cfg.
    dtNavMeshCreateParams params{};
    params.verts = mesh->verts;
    params.vertCount = mesh->nverts;
    params.polys = mesh->polys;
    params.polyAreas = mesh->areas;
    params.polyFlags = mesh->flags;
    params.polyCount = mesh->npolys;
    params.nvp = mesh->nvp;
    params.walkableHeight = kAgentHeight;
    params.walkableRadius = in.agentRadius;
    params.walkableClimb = cfg.walkableClimb * cfg.ch;
    rcVcopy(params.bmin, mesh->bmin);
    rcVcopy(params.bmax, mesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    Check(dtCreateNavMeshData(&params, &data, &dataSize), "the Detour data");

    auto impl = MeshOf(data, dataSize);
    // Set last, so that it includes Detour's part; a mesh from FromTileData keeps 0.
    impl->bakeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return std::make_shared<const NavMesh>(std::move(impl));
}

std::shared_ptr<const NavMesh> NavigationBaker::FromTileData(const std::vector<unsigned char>& bytes) {
    // Must come before Detour gets the bytes, since it trusts the indices in them.
    if (auto problem = NavTileProblem(bytes)) throw std::runtime_error("the mesh data is not a sound tile: " + *problem);
    // The mesh will release this with dtFree, so the bytes have to be copied into Detour's own
    // allocation.
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(bytes.size()), DT_ALLOC_PERM));
    if (!data) throw std::runtime_error("out of memory");
    std::copy(bytes.begin(), bytes.end(), data);
    return std::make_shared<const NavMesh>(MeshOf(data, static_cast<int>(bytes.size())));
}

// Copies the tile as the mesh holds it, in the form FromTileData takes back. Empty when the mesh
// has no tile.
std::vector<unsigned char> NavigationBaker::TileData(const NavMesh& mesh) {
    const dtNavMesh& nav = *mesh.Internal().nav;
    const dtMeshTile* tile = nav.getTile(0);
    if (!tile || !tile->data) return {};
    return {tile->data, tile->data + tile->dataSize};
}

}  // namespace kv
