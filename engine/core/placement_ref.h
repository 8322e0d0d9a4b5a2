#pragma once
// PlacementRef: a placement, watched through the scene object that holds it, so that it reads as empty
// once that object is destroyed (a placement is no Object of its own and has no liveness token).

#include "engine/core/object.h"
#include "engine/core/placement.h"
#include "engine/core/scene_object.h"

namespace kv {

class PlacementRef {
public:
    PlacementRef() = default;
    PlacementRef(Placement& placement) : owner_(&placement.Owner()) {}  // NOLINT: converts like Ref<T>

    /// Null once the placement's object is destroyed.
    Placement* Get() const {
        SceneObject* o = owner_.Get();
        return o ? &o->Place() : nullptr;
    }
    Placement* operator->() const { return Get(); }
    explicit operator bool() const { return owner_.Get() != nullptr; }
    /// The object the placement belongs to (null once destroyed).
    SceneObject* Owner() const { return owner_.Get(); }

private:
    Ref<SceneObject> owner_;
};

}  // namespace kv
