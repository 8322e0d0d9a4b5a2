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
// `hole` cells each side of the centre are left out.
std::shared_ptr<Mesh> WaterGrid(const char* name, int hole) {
    const float size = 240.0f;
    const int cells = 96;
    std::vector<Vec3> v;
    v.reserve((cells + 1) * (cells + 1));
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            v.push_back({-size / 2 + size * i / cells, 0, -size / 2 + size * j / cells});
        }
    }
    std::vector<int> t;
    t.reserve(cells * cells * 6);
    auto id = [&](int i, int j) { return j * (cells + 1) + i; };
    const int lo = cells / 2 - hole, hi = cells / 2 + hole;
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            if (i >= lo && i < hi && j >= lo && j < hi) continue;
            // Clockwise seen from above; the diagonal alternates so the facets do not line up in rows.
            if ((i + j) % 2 == 0) {
                t.insert(t.end(), {id(i, j), id(i, j + 1), id(i + 1, j + 1), id(i, j), id(i + 1, j + 1), id(i + 1, j)});
            } else {
                t.insert(t.end(), {id(i, j), id(i, j + 1), id(i + 1, j), id(i + 1, j), id(i, j + 1), id(i + 1, j + 1)});
            }
        }
    }
    auto mesh = std::make_shared<Mesh>(name);
    mesh->SetVertices(std::move(v));
    mesh->SetTriangles(std::move(t));
    mesh->RecalculateNormals();
    mesh->SetSurface(MeshSurface::Water);
    return mesh;
}

std::shared_ptr<Mesh> Water() { return WaterGrid("water", 0); }

// The sea beyond the near one, drawn four times as large just below it: a ring, open where the near sea
// lies (less a rim of 10 units under its edge, so no gap shows), because a software renderer pays for
// every pixel of a sea hidden under another one even when the depth test throws it away.
std::shared_ptr<Mesh> FarWater() { return WaterGrid("far water", 11); }

const std::map<std::string, std::function<std::shared_ptr<Mesh>()>, std::less<>>& Builders() {
    static const std::map<std::string, std::function<std::shared_ptr<Mesh>()>, std::less<>> builders = {
        {"water", Water},
        {"far water", FarWater},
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
