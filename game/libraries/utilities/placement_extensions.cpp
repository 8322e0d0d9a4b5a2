#include "game/libraries/utilities/placement_extensions.h"

#include <vector>

#include "engine/core/placement.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"

namespace QuenlowGames::Extensions {

void PlacementExtensions::DestroyAllChildren(kv::Placement& t) {
    // Deferred destroys leave the children in place until the frame ends, so the indices hold.
    for (size_t i = 0; i < t.ChildCount(); ++i) kv::Destroy(t.Child(i).Owner());
}

void PlacementExtensions::DestroyAllChildrenImmediate(kv::Placement& t) {
    // Each immediate destroy detaches its child, and an OnDestroy may destroy a sibling: walk a snapshot.
    std::vector<kv::Ref<kv::SceneObject>> children;
    children.reserve(t.ChildCount());
    for (size_t i = 0; i < t.ChildCount(); ++i) children.emplace_back(&t.Child(i).Owner());
    for (const auto& child : children) {
        if (kv::SceneObject* o = child.Get()) kv::DestroyNow(*o);
    }
}

}  // namespace QuenlowGames::Extensions
