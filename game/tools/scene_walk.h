#pragma once
// What the level tools share: walking a built scene (detached, not created) for what would be active in
// play, and loading each scene of a build list with its own asset database.

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/navigation/navigation_baker.h"
#include "engine/math/layer_bits.h"
#include "engine/scenes/build_list.h"
#include "game/tools/level_checker.h"

namespace GameCore::Tools {

/// Detached trees are never "active in hierarchy": this walks the authored flags instead.
inline bool ActiveInTree(const kv::SceneObject& o) {
    for (const kv::Placement* p = &o.Place(); p; p = p->Parent()) {
        if (!p->Owner().ActiveSelf()) return false;
    }
    return true;
}

/// The enabled components of type T under `roots` whose objects would be active.
template <class T>
std::vector<T*> ActiveComponents(const std::vector<kv::SceneObject*>& roots) {
    std::vector<T*> out;
    for (kv::SceneObject* root : roots) {
        for (T* c : root->GetComponentsInChildren<T>(true)) {
            if (c->Enabled() && ActiveInTree(c->Owner())) out.push_back(c);
        }
    }
    return out;
}

/// The outlines (x, z) of the solid colliders on `layers` under `roots` that would be active, each with
/// its object's path.
std::vector<std::pair<std::string, kv::NavFootprint>> ObstacleOutlines(const std::vector<kv::SceneObject*>& roots,
                                                                       kv::LayerBits layers);

/// A scene played as a level: neither the start-up scene nor a transition.
bool IsPlayableLevel(const kv::BuildList& list, int index);

/// Registers the game's types and the folder's layers, makes an asset database of its own current for the
/// call, loads the build list (`onList`) and builds each of its scenes once, in order (`onScene`, with
/// its build index). A file that does not load becomes a problem in `out` and the rest go on.
void VisitScenes(const std::filesystem::path& assets, const std::string& buildList, std::vector<LevelProblem>& out,
                 const std::function<void(const kv::BuildList&)>& onList,
                 const std::function<void(int index, const std::string& path, const std::vector<kv::SceneObject*>& roots)>& onScene);

}  // namespace GameCore::Tools
