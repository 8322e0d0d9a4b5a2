// Copies of object hierarchies: detached clones through the field schemas, and spawns into a scene.

#include <stdexcept>

#include "engine/core/runtime.h"
#include "engine/core/runtime_internal.h"

namespace kv {

// Copies in two passes: build creates the objects and components and records each original with
// its copy in map, then the loop over pairs copies the fields. The copies get no scene here, so
// the result stays detached until a caller attaches it. A caller that passes mapOut can look up
// the copies afterwards.
std::unique_ptr<SceneObject> Runtime::CloneDetached(const SceneObject& original, CloneMap* mapOut) {
    CloneMap local;
    CloneMap& map = mapOut ? *mapOut : local;
    std::vector<std::pair<const SceneObject*, SceneObject*>> pairs;
    auto build = [&](auto& self, const SceneObject& from) -> std::unique_ptr<SceneObject> {
        auto to = std::make_unique<SceneObject>(from.name_);
        to->layer_ = from.layer_;
        to->activeSelf_ = from.activeSelf_;
        to->placement_.CopyLocal(from.placement_);
        map.Add(&from, to.get());
        for (const auto& c : from.components_) {
            if (c->destroyed_) continue;
            const ComponentType& type = c->Type();
            if (!type.create) {
                // Throwing here leaves no half-built copy behind: the unique_ptrs on the stack own
                // all that was built so far.
                throw std::runtime_error(std::string("cannot copy component ") + type.name + " of '" + from.Path() +
                                         "': its type cannot be created");
            }
            std::unique_ptr<Component> copy(type.create());
            copy->owner_ = to.get();
            copy->enabled_ = c->enabled_;
            map.Add(c.get(), copy.get());
            to->components_.push_back(std::move(copy));
            to->ComponentsChanged();
        }
        pairs.push_back({&from, to.get()});
        for (const auto& child : from.children_) {
            if (child->destroying_) continue;
            auto cc = self(self, *child);
            cc->parent_ = to.get();
            cc->placement_.ParentChanged();
            to->children_.push_back(std::move(cc));
        }
        return to;
    };
    auto root = build(build, original);
    // Fields only once every copy exists, so that references anywhere in the hierarchy can be remapped.
    for (auto& [from, to] : pairs) {
        // j counts copies, not originals, so this loop must skip the same components as build did.
        // With A, destroyed B and C, the copies are A and C, and C at index 2 fills copy 1.
        size_t j = 0;
        for (const auto& c : from->components_) {
            if (c->destroyed_) continue;
            Component& dst = *to->components_[j++];
            c->Type().copyFields(dst, *c, map);
        }
    }
    return root;
}

void Runtime::AdoptDetached(SceneObject& parent, std::unique_ptr<SceneObject> child) {
    KV_ASSERT(parent.IsTemplate() && child->IsTemplate(), "AdoptDetached on a scene object");
    child->parent_ = &parent;
    child->placement_.ParentChanged();
    parent.children_.push_back(std::move(child));
}

SceneObject& Runtime::Spawn(const SceneObject& original) { return Spawn(original, nullptr, false); }

// With a parent and keepLocal false the copy keeps the original's world position and rotation, but
// its scale stays the copied local one. Without a parent, keepLocal changes nothing.
SceneObject& Runtime::Spawn(const SceneObject& original, Placement* parent, bool keepLocal) {
    KV_ASSERT(!parent || !parent->Owner().IsTemplate(), "Spawn under a template object");
    // Keeps depth_ above zero, so a destroy made during Awaken cannot free the copy while this
    // function still uses ref.
    Operation op(*this);
    auto copy = CloneDetached(original);
    SceneObject& ref = *copy;
    if (parent && !keepLocal) {
        // The original's world placement is kept: its values are world values when it is a root.
        Vec3 p = original.Place().Position();
        Quat q = original.Place().Rotation();
        Attach(std::move(copy), *parent->Owner().GetScene(), parent);
        // Written after Attach, since world values are resolved against the new parent. An
        // original at x = 10 under an unrotated, unscaled parent at x = 4 ends with local x = 6.
        ref.Place().SetPosition(p);
        ref.Place().SetRotation(q);
    } else {
        Attach(std::move(copy), parent ? *parent->Owner().GetScene() : ActiveScene(), parent);
    }
    Awaken(ref);
    return ref;
}

SceneObject& Runtime::Spawn(const SceneObject& original, Vec3 position, Quat rotation) {
    Operation op(*this);
    auto copy = CloneDetached(original);
    SceneObject& ref = *copy;
    // The copy has no parent now or after Attach, so these local values are also its world values.
    // They are set before Awaken so that it meets the final placement.
    copy->Place().SetLocalPosition(position);
    copy->Place().SetLocalRotation(rotation);
    Attach(std::move(copy), ActiveScene(), nullptr);
    Awaken(ref);
    return ref;
}

}  // namespace kv
