/*
 * Finds a scene's first live root with exactly the given name.
 */
#include "engine/core/scene.h"

namespace kv {

SceneObject* Scene::FindRoot(std::string_view name) const {
    for (const auto& r : roots_) {
        if (r->Name() == name && r->IsAlive()) return r.get();
    }
    return nullptr;
}

}  // namespace kv
