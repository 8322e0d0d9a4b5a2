#pragma once
// What a NavMesh holds. Included only by engine/navigation's .cpp files: Detour stays out of the
// engine's public headers.

#include <recastnavigation/DetourNavMesh.h>

#include "engine/navigation/nav_mesh.h"

namespace kv {

struct NavMesh::Impl {
    dtNavMesh* nav = nullptr;  // owns its tile data; never changed after the bake
    int polygons = 0;
    int vertices = 0;
    Vec3 boundsMin{};
    Vec3 boundsMax{};
    double bakeMs = 0;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { dtFreeNavMesh(nav); }
};

}  // namespace kv
