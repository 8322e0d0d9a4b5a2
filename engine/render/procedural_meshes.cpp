/*
 * Builds the engine's own meshes on demand. Builders() maps each name to a function that makes the
 * mesh, Build() looks a name up there and runs it, and Names() lists the same map's keys, so
 * adding an entry to the map is enough to make a mesh available to both. Each Build() call makes a
 * new mesh; nothing here caches them.
 */
#include "engine/render/procedural_meshes.h"

#include <functional>
#include <map>

#include "engine/render/mesh_builder.h"

namespace kv {

namespace {

std::shared_ptr<Mesh> Cube() {
    MeshBuilder b;
    b.Box({}, {0.5f, 0.5f, 0.5f}, Rgba::White());
    return b.Finish("cube");
}

std::shared_ptr<Mesh> Sphere() {
    MeshBuilder b;
    b.Ball({}, {0.5f, 0.5f, 0.5f}, 8, 12, Rgba::White());
    return b.Finish("sphere");
}

std::shared_ptr<Mesh> Plane() {
    MeshBuilder b;
    b.Quad({-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, Rgba::White(), 0, {0, -1, 0});
    return b.Finish("plane");
}

// The sea: a fine grid with shared vertices; the water shader moves them and shades each face flat.
std::shared_ptr<Mesh> Water() {
    // 240 units over 96 cells gives cells of 2.5 units, with 97 x 97 = 9409 vertices and 18432
    // triangles.
    const float size = 240.0f;
    const int cells = 96;
    std::vector<Vec3> v;
    v.reserve((cells + 1) * (cells + 1));
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            // Vertices go in row by row, i fastest, which is the order id() below counts on: id(2,
            // 1) is 1 * 97 + 2 = 99.
            v.push_back({-size / 2 + size * i / cells, 0, -size / 2 + size * j / cells});
        }
    }
    std::vector<int> t;
    t.reserve(cells * cells * 6);
    auto id = [&](int i, int j) { return j * (cells + 1) + i; };
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            // Clockwise seen from above; the diagonal alternates so the facets do not line up in rows.
            if ((i + j) % 2 == 0) {
                t.insert(t.end(), {id(i, j), id(i, j + 1), id(i + 1, j + 1), id(i, j), id(i + 1, j + 1), id(i + 1, j)});
            } else {
                t.insert(t.end(), {id(i, j), id(i, j + 1), id(i + 1, j), id(i + 1, j), id(i, j + 1), id(i + 1, j + 1)});
            }
        }
    }
    // The normals are worked out from the vertices and triangles, so both must be set first.
    auto mesh = std::make_shared<Mesh>("water");
    mesh->SetVertices(std::move(v));
    mesh->SetTriangles(std::move(t));
    mesh->RecalculateNormals();
    mesh->SetSurface(MeshSurface::Water);
    return mesh;
}

// std::less<> lets find() take a string_view without building a std::string.
const std::map<std::string, std::function<std::shared_ptr<Mesh>()>, std::less<>>& Builders() {
    static const std::map<std::string, std::function<std::shared_ptr<Mesh>()>, std::less<>> builders = {
        {"water", Water},
        {"cube", Cube},
        {"sphere", Sphere},
        {"plane", Plane},
    };
    return builders;
}

}  // namespace

std::shared_ptr<Mesh> ProceduralMeshes::Build(std::string_view name) {
    const auto& builders = Builders();
    auto it = builders.find(name);
    if (it == builders.end()) return nullptr;
    return it->second();
}

const std::vector<std::string>& ProceduralMeshes::Names() {
    // Filled on the first call and kept; the map's order makes it alphabetical: cube, plane,
    // sphere, water.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, build] : Builders()) out.push_back(name);
        return out;
    }();
    return names;
}

}  // namespace kv
