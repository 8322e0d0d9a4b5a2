#pragma once
// Mesh: triangles over vertices with optional normals, colours and accent weights. Meshes are shared
// through std::shared_ptr; the renderer uploads one again whenever its version changes.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/rgba.h"
#include "engine/math/vec3.h"

namespace kv {

/// How the renderer shades a mesh; the water surface moves its vertices with the waves.
enum class MeshSurface { Solid, Water };

class Mesh {
public:
    explicit Mesh(std::string name = "Mesh");

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    /// Vertices, triangles (three indices each, clockwise seen from the front), and per-vertex extras.
    const std::vector<Vec3>& Vertices() const { return vertices_; }
    const std::vector<int>& Triangles() const { return triangles_; }
    const std::vector<Vec3>& Normals() const { return normals_; }
    /// Multiplied with the renderer's colour; white when empty.
    const std::vector<Rgba>& Colors() const { return colors_; }
    /// 0: tinted by the renderer's colour, 1: by its second colour (sails, flags); 0 when empty.
    const std::vector<float>& Accents() const { return accents_; }

    void Clear();
    void SetVertices(std::vector<Vec3> vertices);
    /// Indices outside the vertex list are refused with an error (nothing is changed).
    void SetTriangles(std::vector<int> triangles);
    /// As SetVertices and SetTriangles, handing back the old lists so that a mesh redrawn often reuses
    /// their memory. Triangles that do not fit the vertices are refused as SetTriangles does.
    void SwapVertices(std::vector<Vec3>& vertices);
    void SwapTriangles(std::vector<int>& triangles);
    void SetNormals(std::vector<Vec3> normals);
    void SetColors(std::vector<Rgba> colors);
    void SetAccents(std::vector<float> accents);
    /// Area-weighted vertex normals from the triangles. (The renderer shades faces flat regardless.)
    void RecalculateNormals();

    MeshSurface Surface() const { return surface_; }
    void SetSurface(MeshSurface s) { surface_ = s; Touch(); }

    int TriangleCount() const { return static_cast<int>(triangles_.size() / 3); }
    /// Bounding box of the vertices; both zero for an empty mesh.
    Vec3 BoundsMin() const { return boundsMin_; }
    Vec3 BoundsMax() const { return boundsMax_; }

    /// Process-unique identity and a counter bumped by every change (for GPU caches).
    uint64_t Id() const { return id_; }
    uint64_t Version() const { return version_; }

private:
    void Touch() { ++version_; }
    void UpdateBounds();
    bool TrianglesFit(const std::vector<int>& triangles) const;

    std::string name_;
    std::vector<Vec3> vertices_;
    std::vector<int> triangles_;
    std::vector<Vec3> normals_;
    std::vector<Rgba> colors_;
    std::vector<float> accents_;
    MeshSurface surface_ = MeshSurface::Solid;
    Vec3 boundsMin_{}, boundsMax_{};
    uint64_t id_;
    uint64_t version_ = 1;
};

}  // namespace kv
