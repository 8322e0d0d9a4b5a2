#pragma once
// NavMesh: one baked navigation mesh, shared read-only by its surface and the navigation world that
// steers agents on it. What it holds is private to engine/navigation.

#include <array>
#include <memory>
#include <vector>

#include "engine/math/vec3.h"

namespace kv {

class NavMesh {
public:
    struct Impl;  // engine/navigation/nav_mesh_impl.h
    explicit NavMesh(std::unique_ptr<Impl> impl);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    int PolygonCount() const;
    int VertexCount() const;
    /// World bounds of the walkable polygons (already shrunk by the agent radius).
    Vec3 BoundsMin() const;
    Vec3 BoundsMax() const;
    /// How long the bake took, on whichever thread ran it.
    double BakeMilliseconds() const;
    /// The nearest mesh point within `maxDistance` across (x, z); the height is not compared. Needs no
    /// navigation world, so tools can ask it of a mesh baked from files.
    bool SamplePosition(Vec3 position, float maxDistance, Vec3& hit) const;

    /// The walkable polygons cut into triangles, in world space: what a map of the surface draws.
    std::vector<std::array<Vec3, 3>> Triangles() const;

    Impl& Internal() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace kv
