// A scene's stored navigation read from any tile data. The target writes the bytes into a .nav file with
// the right checksum and the scene's own fingerprint, so that every input reaches the tile's check; a tile
// that passes is handed to Detour and queried as the ships do (nearest points, paths, walls, heights).

#include <recastnavigation/DetourNavMeshQuery.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/scene_object.h"
#include "engine/engine_types.h"
#include "engine/navigation/nav_bake_store.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_impl.h"
#include "engine/navigation/nav_surface.h"
#include "engine/navigation/navigation_baker.h"
#include "fuzz_support.h"

namespace {

struct Scene {
    Scene() : db(kv::fuzz::Scratch()) {
        kv::RegisterEngineTypes();
        kv::fuzz::WriteFile(kv::fuzz::Scratch() / "scenes/Sea.scene.json",
                            R"({"objects": [{"name": "Sea", "components": [{"type": "NavSurface", "fields": {"size": [60, 40]}}]}]})");
        built = db.BuildScene("scenes/Sea.scene.json");
        for (auto& r : built) roots.push_back(r.get());
        fingerprint = kv::NavBakeStore::Fingerprint(kv::NavigationBaker::InputOf(*roots.front()->GetComponent<kv::NavSurface>(), roots));
    }
    kv::AssetDatabase db;
    std::vector<std::unique_ptr<kv::SceneObject>> built;
    std::vector<kv::SceneObject*> roots;
    uint64_t fingerprint = 0;
};

// What the navigation world asks of a mesh, from points spread over and around the surface.
void Query(const kv::NavMesh& mesh) {
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query(dtAllocNavMeshQuery(), dtFreeNavMeshQuery);
    if (!query || dtStatusFailed(query->init(mesh.Internal().nav, 256))) return;
    dtQueryFilter filter;
    const float extents[3] = {40, 10, 40};
    const float points[][3] = {{-25, 0, -15}, {25, 0, 15}, {0, 0, 0}, {-40, 0, 30}};
    dtPolyRef refs[4] = {};
    float nearest[4][3] = {};
    for (int i = 0; i < 4; ++i) {
        query->findNearestPoly(points[i], extents, &filter, &refs[i], nearest[i]);
        if (!refs[i]) continue;
        float h = 0;
        query->getPolyHeight(refs[i], nearest[i], &h);
        float segments[6 * 32];
        int count = 0;
        query->getPolyWallSegments(refs[i], &filter, segments, nullptr, &count, 32);
        float distance = 0, hit[3], normal[3];
        query->findDistanceToWall(refs[i], nearest[i], 10, &filter, &distance, hit, normal);
        float closest[3];
        query->closestPointOnPoly(refs[i], points[i], closest, nullptr);
    }
    for (int i = 0; i + 1 < 4; ++i) {
        if (!refs[i] || !refs[i + 1]) continue;
        dtPolyRef path[64];
        int length = 0;
        query->findPath(refs[i], refs[i + 1], nearest[i], nearest[i + 1], &filter, path, &length, 64);
        if (length > 0) {
            float corners[3 * 16];
            unsigned char flags[16];
            dtPolyRef cornerRefs[16];
            int corner = 0;
            query->findStraightPath(nearest[i], nearest[i + 1], path, length, corners, flags, cornerRefs, &corner, 16);
        }
        float t = 0, normal[3];
        dtPolyRef visited[32];
        int visitedCount = 0;
        query->raycast(refs[i], nearest[i], nearest[i + 1], &filter, &t, normal, visited, &visitedCount, 32);
        float moved[3];
        query->moveAlongSurface(refs[i], nearest[i], nearest[i + 1], &filter, moved, visited, &visitedCount, 32);
    }
    kv::Vec3 hit;
    mesh.SamplePosition({3, 0, 4}, 50, hit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scene scene;
    const auto file = kv::fuzz::Scratch() / "scenes/Sea.nav";
    kv::NavBakeStore::Write(file, {{"Sea", scene.fingerprint, std::vector<unsigned char>(data, data + size)}});
    std::vector<kv::StoredNavMesh> stored;
    try {
        stored = kv::NavBakeStore::Read(file);
    } catch (const std::exception&) {
        return 0;  // refused with a message naming the file
    }
    // A tile that passed its check: Detour must be able to take it and answer every query on it.
    if (kv::NavBakeStore::Compare(scene.roots, stored).front().kind != kv::NavBakeState::Fresh) std::abort();
    std::shared_ptr<const kv::NavMesh> mesh;
    try {
        mesh = kv::NavigationBaker::FromTileData(stored.front().data);
    } catch (const std::exception&) {
        return 0;
    }
    Query(*mesh);
    return 0;
}
