#include "engine/navigation/nav_tile_check.h"

#include <recastnavigation/DetourNavMesh.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace kv {
namespace {

constexpr int kMaxCount = 1 << 20;
// Far beyond any sea, and small enough that Detour's squared distances stay finite: with an infinite one
// its nearest-edge search finds no edge and reads through a null pointer.
constexpr float kMaxCoordinate = 1e6f;

int Align4(int x) { return (x + 3) & ~3; }

bool Finite(const float* v, int n) {
    for (int i = 0; i < n; ++i) {
        if (!(std::fabs(v[i]) <= kMaxCoordinate)) return false;  // NaN fails too
    }
    return true;
}

// The tile's arrays, copied out of the bytes one after the other as Detour lays them out.
class Layout {
public:
    explicit Layout(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}
    template <class T>
    std::vector<T> Next(int count) {
        std::vector<T> out(static_cast<size_t>(count));
        const size_t n = sizeof(T) * out.size();
        if (n) std::memcpy(out.data(), bytes_.data() + at_, n);
        at_ += static_cast<size_t>(Align4(static_cast<int>(n)));
        return out;
    }
    void Skip(size_t n) { at_ += static_cast<size_t>(Align4(static_cast<int>(n))); }

private:
    const std::vector<unsigned char>& bytes_;
    size_t at_ = 0;
};

std::string At(const char* what, int i) { return std::string(what) + " " + std::to_string(i); }

}  // namespace

std::optional<std::string> NavTileProblem(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < sizeof(dtMeshHeader)) return "shorter than a tile's header";
    dtMeshHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC) return "not a Detour tile";
    if (h.version != DT_NAVMESH_VERSION) return "tile version " + std::to_string(h.version) + ", expected " + std::to_string(DT_NAVMESH_VERSION);
    const int counts[] = {h.vertCount, h.polyCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                          h.detailTriCount, h.bvNodeCount, h.offMeshConCount};
    for (int c : counts) {
        if (c < 0 || c > kMaxCount) return "a count out of range: " + std::to_string(c);
    }
    const long long size = static_cast<long long>(Align4(sizeof(dtMeshHeader))) + Align4(12 * h.vertCount) +
                           Align4(static_cast<int>(sizeof(dtPoly)) * h.polyCount) +
                           Align4(static_cast<int>(sizeof(dtLink)) * h.maxLinkCount) +
                           Align4(static_cast<int>(sizeof(dtPolyDetail)) * h.detailMeshCount) +
                           Align4(12 * h.detailVertCount) + Align4(4 * h.detailTriCount) +
                           Align4(static_cast<int>(sizeof(dtBVNode)) * h.bvNodeCount) +
                           Align4(static_cast<int>(sizeof(dtOffMeshConnection)) * h.offMeshConCount);
    if (size != static_cast<long long>(bytes.size())) return "its counts do not fit its size";
    // A bake gives one ground tile: polygons, each with its detail mesh, and no off-mesh links.
    if (h.polyCount < 1 || h.vertCount < 3) return "no polygons";
    if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount) return "off-mesh links, which no bake makes";
    if (h.detailMeshCount != h.polyCount) return "a detail mesh count other than its polygon count";
    // Detour builds the links afresh when it takes the tile, starting with the last one.
    if (h.maxLinkCount < 1) return "no room for links";
    if (!Finite(h.bmin, 3) || !Finite(h.bmax, 3) || !std::isfinite(h.walkableHeight) ||
        !std::isfinite(h.walkableRadius) || !std::isfinite(h.walkableClimb)) {
        return "a bound or size that is not a number within a million";
    }
    for (int k = 0; k < 3; ++k) {
        if (h.bmin[k] > h.bmax[k]) return "its bounds are inside out";
    }
    if (!std::isfinite(h.bvQuantFactor) || h.bvQuantFactor <= 0) return "a bounding-volume scale that is not a positive number";

    Layout l(bytes);
    l.Skip(sizeof(dtMeshHeader));
    const auto verts = l.Next<float>(3 * h.vertCount);
    const auto polys = l.Next<dtPoly>(h.polyCount);
    l.Skip(sizeof(dtLink) * static_cast<size_t>(h.maxLinkCount));
    const auto details = l.Next<dtPolyDetail>(h.detailMeshCount);
    const auto detailVerts = l.Next<float>(3 * h.detailVertCount);
    const auto detailTris = l.Next<unsigned char>(4 * h.detailTriCount);
    const auto nodes = l.Next<dtBVNode>(h.bvNodeCount);

    if (!Finite(verts.data(), static_cast<int>(verts.size()))) return "a vertex that is not a number within a million";
    if (!Finite(detailVerts.data(), static_cast<int>(detailVerts.size()))) return "a detail vertex that is not a number within a million";
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& p = polys[static_cast<size_t>(i)];
        if (p.getType() != DT_POLYTYPE_GROUND) return At("polygon", i) + ": not a ground polygon";
        if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON) return At("polygon", i) + ": " + std::to_string(p.vertCount) + " corners";
        for (int j = 0; j < p.vertCount; ++j) {
            if (p.verts[j] >= h.vertCount) return At("polygon", i) + ": corner " + std::to_string(j) + " is vertex " + std::to_string(p.verts[j]) + " of " + std::to_string(h.vertCount);
            const unsigned short n = p.neis[j];
            // 0: no neighbour; with the external flag, a portal to the side it names; else polygon n - 1.
            if (n & DT_EXT_LINK) {
                if ((n & 0xff) > 7 && (n & 0xff) != 0xff) return At("polygon", i) + ": a portal to no side";
            } else if (n > h.polyCount) {
                return At("polygon", i) + ": neighbour " + std::to_string(n - 1) + " of " + std::to_string(h.polyCount);
            }
        }
        const dtPolyDetail& d = details[static_cast<size_t>(i)];
        if (static_cast<long long>(d.vertBase) + d.vertCount > h.detailVertCount) return At("detail mesh", i) + ": vertices beyond the array";
        if (static_cast<long long>(d.triBase) + d.triCount > h.detailTriCount) return At("detail mesh", i) + ": triangles beyond the array";
        // A point beside the polygon is taken to the nearest of the edges its triangles mark as the
        // polygon's outline; with none marked, Detour reads through a null pointer.
        bool outlined = false;
        for (unsigned t = 0; t < d.triCount; ++t) {
            const unsigned char* tri = &detailTris[4 * (static_cast<size_t>(d.triBase) + t)];
            for (int k = 0; k < 3; ++k) {
                // Below the polygon's corner count a corner; above it a detail vertex of this polygon.
                if (tri[k] >= p.vertCount + d.vertCount) return At("detail mesh", i) + ": a triangle corner out of range";
                if ((tri[3] >> (2 * k)) & DT_DETAIL_EDGE_BOUNDARY) outlined = true;
            }
        }
        if (!outlined) return At("detail mesh", i) + ": no triangle edge on the polygon's outline";
    }
    for (int i = 0; i < h.bvNodeCount; ++i) {
        const dtBVNode& n = nodes[static_cast<size_t>(i)];
        if (n.i >= 0) {
            if (n.i >= h.polyCount) return At("bounding-volume node", i) + ": polygon " + std::to_string(n.i) + " of " + std::to_string(h.polyCount);
        } else if (n.i == INT32_MIN || i + static_cast<long long>(-n.i) > h.bvNodeCount) {
            return At("bounding-volume node", i) + ": skips past the last node";
        }
        for (int k = 0; k < 3; ++k) {
            if (n.bmin[k] > n.bmax[k]) return At("bounding-volume node", i) + ": its box is inside out";
        }
    }
    return std::nullopt;
}

}  // namespace kv
