#pragma once
// The meshes that MeshRenderer names: built-in procedural meshes by name ("ship"), or OBJ files under the
// assets folder by path ("meshes/tower.obj"). Each is made once per process and shared.

#include <memory>
#include <string_view>

#include "engine/render/mesh.h"

namespace kv {

class MeshLibrary {
public:
    /// The shared mesh, or null for an unknown name or an unreadable file (logged once per name).
    static std::shared_ptr<const Mesh> Get(std::string_view nameOrPath);
    static void ClearForTests();
};

}  // namespace kv
