#pragma once
// The meshes that MeshRenderer names: meshes made in code by name (the engine's own, "water", "cube",
// "sphere", "plane", and those a game registers, "ship"), or OBJ files under the assets folder by path
// ("meshes/tower.obj"). Each is made once per process, on first use, and shared.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/mesh.h"

namespace kv {

class MeshLibrary {
public:
    using Builder = std::function<std::shared_ptr<Mesh>()>;
    /// Names a mesh made in code; it is built on first use. A name registered again is built by the new
    /// builder from then on (a mesh already handed out stays as it was).
    static void Register(std::string name, Builder build);
    /// Every name a mesh can be made from in code, registered or the engine's own, sorted.
    static std::vector<std::string> Names();
    /// The shared mesh, or null for an unknown name or an unreadable file (logged once per name).
    static std::shared_ptr<const Mesh> Get(std::string_view nameOrPath);
    /// Forgets the meshes made so far (registrations stay).
    static void ClearForTests();
};

}  // namespace kv
