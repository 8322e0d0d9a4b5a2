#pragma once
// The engine's own meshes, made in code and named for MeshRenderer fields: water, far water
// (a ring to lay four times as large under the water), cube, sphere, plane.
// A game adds its models to the mesh library (MeshLibrary::Register). Units are world units.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/mesh.h"

namespace kv {

class ProceduralMeshes {
public:
    /// A new mesh of that name, or null when there is no such built-in mesh.
    static std::shared_ptr<Mesh> Build(std::string_view name);
    static const std::vector<std::string>& Names();
};

}  // namespace kv
