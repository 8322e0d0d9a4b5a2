/*
 * Collects triangles in three parallel lists and turns them into a Mesh. The solid shapes go
 * through Quad and Tri, which settle the winding, down to TriRaw, the one place that appends.
 * Finish numbers the vertices in order, moves the lists into the mesh and so leaves the builder
 * empty for another model. Hash gives repeatable noise, so the same seed yields the same lumps and
 * shades.
 */
#include "engine/render/mesh_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"

namespace kv {

void MeshBuilder::TriRaw(Vec3 a, Vec3 b, Vec3 c, Rgba col, float accent) {
    for (Vec3 p : {a, b, c}) {
        vertices_.push_back(p);
        colors_.push_back(col);
        accents_.push_back(accent);
    }
}

void MeshBuilder::Tri(Vec3 a, Vec3 b, Vec3 c, Rgba col, float accent, Vec3 inside) {
    const Vec3 n = Vec3::Cross(b - a, c - a);
    // A normal that points back towards inside means the winding is reversed, so two corners
    // change places. If inside lies in the triangle's own plane the product is 0 and the given
    // order stays.
    if (Vec3::Dot(n, (a + b + c) / 3.0f - inside) < 0) std::swap(b, c);
    TriRaw(a, b, c, col, accent);
}

void MeshBuilder::TwoSided(Vec3 a, Vec3 b, Vec3 c, Rgba col, float accent) {
    TriRaw(a, b, c, col, accent);
    TriRaw(a, c, b, col, accent);
}

void MeshBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Rgba col, float accent, Vec3 inside) {
    // The split runs along a-c, so the corners must follow the outline in order; either direction
    // will do, as Tri turns each half.
    Tri(a, b, c, col, accent, inside);
    Tri(a, c, d, col, accent, inside);
}

void MeshBuilder::Box(Vec3 center, Vec3 half, Rgba col, float accent, Quat rot) {
    auto p = [&](float x, float y, float z) { return center + rot * Vec3(x * half.x, y * half.y, z * half.z); };
    Quad(p(-1, -1, -1), p(1, -1, -1), p(1, 1, -1), p(-1, 1, -1), col, accent, center);
    Quad(p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), col, accent, center);
    Quad(p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), col, accent, center);
    Quad(p(1, -1, -1), p(1, -1, 1), p(1, 1, 1), p(1, 1, -1), col, accent, center);
    Quad(p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1), col, accent, center);
    Quad(p(-1, 1, -1), p(1, 1, -1), p(1, 1, 1), p(-1, 1, 1), col, accent, center);
}

void MeshBuilder::Cylinder(Vec3 from, Vec3 to, float r0, float r1, int segments, Rgba col, float accent, bool caps) {
    const Vec3 axis = (to - from).Normalized();
    // The helper must not run along the axis, or the cross product below would vanish; an axis
    // close to vertical therefore takes x instead of y.
    const Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3::Up() : Vec3::Right();
    const Vec3 u = Vec3::Cross(axis, helper).Normalized();
    const Vec3 v = Vec3::Cross(axis, u).Normalized();
    const Vec3 mid = (from + to) * 0.5f;
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * Mathf::PI * i / segments, a1 = 2 * Mathf::PI * (i + 1) / segments;
        const Vec3 d0 = u * std::cos(a0) + v * std::sin(a0);
        const Vec3 d1 = u * std::cos(a1) + v * std::sin(a1);
        const Vec3 b0 = from + d0 * r0, b1 = from + d1 * r0;
        const Vec3 t0 = to + d0 * r1, t1 = to + d1 * r1;
        if (r1 > 0) {
            Quad(b0, b1, t1, t0, col, accent, mid);
        } else {
            // With r1 = 0 both upper corners fall on the tip, and a quad would add a triangle
            // without area.
            Tri(b0, b1, to, col, accent, mid);
        }
        if (caps) {
            Tri(from, b0, b1, col, accent, mid);
            if (r1 > 0) Tri(to, t0, t1, col, accent, mid);
        }
    }
}

float MeshBuilder::Hash(int a, int b, int seed) {
    uint32_t h = static_cast<uint32_t>(a) * 73856093u ^ static_cast<uint32_t>(b) * 19349663u ^
                 static_cast<uint32_t>(seed) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The low 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000);
}

Rgba MeshBuilder::Shade(Rgba c, float variation, int face, int seed) {
    if (variation <= 0) return c;
    // Spreads the hash over 1 - variation to 1 + variation: a variation of 0.2 and a hash of 0.75
    // give 1.1.
    const float k = 1 + variation * (Hash(face, 7, seed) * 2 - 1);
    return {c.r * k, c.g * k, c.b * k, c.a};
}

std::shared_ptr<Mesh> MeshBuilder::Finish(const std::string& name) {
    auto mesh = std::make_shared<Mesh>(name);
    // Corners are not shared, so index i is simply vertex i. The count has to be taken before the
    // vertices are moved away.
    std::vector<int> tris(vertices_.size());
    for (size_t i = 0; i < tris.size(); ++i) tris[i] = static_cast<int>(i);
    mesh->SetVertices(std::move(vertices_));
    mesh->SetTriangles(std::move(tris));
    mesh->SetColors(std::move(colors_));
    mesh->SetAccents(std::move(accents_));
    mesh->RecalculateNormals();
    return mesh;
}
void MeshBuilder::Ball(Vec3 center, Vec3 radii, int rings, int segments, Rgba col, float jitter, int seed,
                       float flattenBelow, float shadeVariation) {
    std::vector<Vec3> grid((rings + 1) * segments);
    for (int r = 0; r <= rings; ++r) {
        const float phi = Mathf::PI * r / rings;
        for (int s = 0; s < segments; ++s) {
            const float theta = 2 * Mathf::PI * s / segments;
            float k = 1 + jitter * (Hash(r, s, seed) * 2 - 1);
            // A pole is one point repeated for each segment; hashing it with 0 instead of s keeps
            // the copies together when they are jittered.
            if (r == 0 || r == rings) k = 1 + jitter * (Hash(r, 0, seed) * 2 - 1);
            Vec3 p{std::sin(phi) * std::cos(theta) * radii.x * k, std::cos(phi) * radii.y * k,
                   std::sin(phi) * std::sin(theta) * radii.z * k};
            // The limit is a height relative to the centre, since the centre is added afterwards.
            p.y = std::max(p.y, flattenBelow);
            grid[r * segments + s] = center + p;
        }
    }
    // The column after the last is the first one again, which closes the seam.
    auto at = [&](int r, int s) { return grid[r * segments + (s % segments)]; };
    int face = 0;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // The face number advances once per grid cell, so both halves of a quad share one
            // shade.
            const Rgba c = Shade(col, shadeVariation, face++, seed);
            if (r == 0) {
                Tri(at(0, s), at(1, s), at(1, s + 1), c, 0, center);
            } else if (r == rings - 1) {
                Tri(at(r, s), at(r, s + 1), at(r + 1, s), c, 0, center);
            } else {
                Quad(at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s), c, 0, center);
            }
        }
    }
}

}  // namespace kv
