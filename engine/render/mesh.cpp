/*
 * Holds the vertex, triangle and per-vertex lists of a mesh and keeps its bounds and version in
 * step with them. A change of vertices recomputes the bounds, and a list change that takes effect
 * ends in Touch, which raises the version. Triangles are checked against the vertices held at that
 * moment, so the vertices have to be set first.
 */
#include "engine/render/mesh.h"

#include <atomic>

#include "engine/core/log.h"

namespace kv {

namespace {
// Starts at 1, so the first mesh does not get id 0; atomic, so meshes made on different threads
// still get distinct ids.
std::atomic<uint64_t> nextMeshId{1};
}

Mesh::Mesh(std::string name) : name_(std::move(name)), id_(nextMeshId++) {}

void Mesh::Clear() {
    vertices_.clear();
    triangles_.clear();
    normals_.clear();
    colors_.clear();
    accents_.clear();
    UpdateBounds();
    Touch();
}

void Mesh::SetVertices(std::vector<Vec3> vertices) {
    vertices_ = std::move(vertices);
    UpdateBounds();
    Touch();
}

void Mesh::SwapVertices(std::vector<Vec3>& vertices) {
    vertices_.swap(vertices);
    UpdateBounds();
    Touch();
}

void Mesh::SwapTriangles(std::vector<int>& triangles) {
    // On refusal nothing is swapped and the version stays, so the caller still holds its own
    // indices.
    if (!TrianglesFit(triangles)) return;
    triangles_.swap(triangles);
    Touch();
}

bool Mesh::TrianglesFit(const std::vector<int>& triangles) const {
    for (int i : triangles) {
        if (i < 0 || static_cast<size_t>(i) >= vertices_.size()) {
            Log::Error("mesh '" + name_ + "': triangle index " + std::to_string(i) + " outside its " +
                       std::to_string(vertices_.size()) + " vertices; triangles not set");
            return false;
        }
    }
    if (triangles.size() % 3 != 0) {
        Log::Error("mesh '" + name_ + "': " + std::to_string(triangles.size()) +
                   " triangle indices is not a multiple of 3; triangles not set");
        return false;
    }
    return true;
}

void Mesh::SetTriangles(std::vector<int> triangles) {
    if (!TrianglesFit(triangles)) return;
    triangles_ = std::move(triangles);
    Touch();
}

void Mesh::SetNormals(std::vector<Vec3> normals) {
    normals_ = std::move(normals);
    Touch();
}

void Mesh::SetColors(std::vector<Rgba> colors) {
    colors_ = std::move(colors);
    Touch();
}

void Mesh::SetAccents(std::vector<float> accents) {
    accents_ = std::move(accents);
    Touch();
}

void Mesh::RecalculateNormals() {
    normals_.assign(vertices_.size(), Vec3::Zero());
    for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        const int a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
        // Clockwise from the front in a left-handed world: this cross product points out of the front.
        const Vec3 n = Vec3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        // n keeps its full length, twice the triangle's area, so larger faces weigh more: a right
        // angle with legs 2 and 3 adds a vector of length 6.
        normals_[a] += n;
        normals_[b] += n;
        normals_[c] += n;
    }
    for (Vec3& n : normals_) n = n.Normalized();
    Touch();
}

void Mesh::UpdateBounds() {
    if (vertices_.empty()) {
        boundsMin_ = boundsMax_ = Vec3::Zero();
        return;
    }
    // Starting from a vertex instead of zero keeps the origin out of the box: x values 5 and 7
    // give 5..7, not 0..7.
    boundsMin_ = boundsMax_ = vertices_.front();
    for (const Vec3& v : vertices_) {
        boundsMin_ = Vec3::Min(boundsMin_, v);
        boundsMax_ = Vec3::Max(boundsMax_, v);
    }
}

}  // namespace kv
