/*
 * Keeps the tree of scene objects: an object owns its children and components, and points back to
 * its parent and scene without owning them. A null scene_ marks a detached object, which is never
 * active in the hierarchy and reaches no runtime. For objects in a scene, changes to activation
 * and components are also noted for lookups and passed to the runtime, after the object's own
 * state is updated.
 */
#include "engine/core/scene_object.h"

#include "engine/core/lookup_watch.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"

namespace kv {

SceneObject::SceneObject(std::string name) : placement_(*this), name_(std::move(name)) {}

// Clearing by hand fixes the order of destruction, whatever order the members are declared in.
SceneObject::~SceneObject() {
    // Children first, then components, so that nothing outlives what it belongs to.
    children_.clear();
    components_.clear();
}

std::unique_ptr<SceneObject> SceneObject::CreateDetached(std::string name) {
    return std::make_unique<SceneObject>(std::move(name));
}

std::string SceneObject::Path() const {
    if (!parent_) return name_;
    return parent_->Path() + "/" + name_;
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("layer " + std::to_string(layer) + " of '" + Path() + "' is outside 0..31");
        return;
    }
    if (layer == layer_) return;
    // Counted only for a real change: a rejected or equal layer has already returned.
    layerChanges_.fetch_add(1, std::memory_order_relaxed);
    layer_ = layer;
    placement_.TellWatchers();
}

bool SceneObject::ActiveInHierarchy() const {
    if (!scene_ || destroying_) return false;
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (!o->activeSelf_) return false;
    }
    return true;
}

void SceneObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    // Taken before the flag changes, because the runtime needs the old state to tell a real
    // change. Under an inactive parent it is false, and the object stays inactive either way.
    bool was = ActiveInHierarchy();
    activeSelf_ = active;
    if (scene_) detail::NoteActivation(*this);
    if (Runtime* r = GetRuntime()) r->OnActiveChanged(*this, was);
}

Runtime* SceneObject::GetRuntime() const { return scene_ ? &scene_->GetRuntime() : nullptr; }

bool SceneObject::SurvivesLoads() const {
    const SceneObject* root = this;
    while (root->parent_) root = root->parent_;
    return root->survivesLoads_;
}

// The flag is kept on the root alone, so marking a child marks its whole hierarchy. A detached
// object only gets the flag, as there is no scene to move it from.
void SceneObject::MarkSurvivesLoads() {
    SceneObject* root = this;
    while (root->parent_) root = root->parent_;
    root->survivesLoads_ = true;
    Runtime* r = GetRuntime();
    if (!r || root->scene_ == &r->SurvivorScene()) return;
    detail::NoteLookups(*root);  // it moves to the end of the lookup order
    // Move the whole hierarchy into the scene that outlives loads; nothing else about it changes.
    Scene& from = *root->scene_;
    Scene& to = r->SurvivorScene();
    for (auto it = from.roots_.begin(); it != from.roots_.end(); ++it) {
        if (it->get() == root) {
            to.roots_.push_back(std::move(*it));
            from.roots_.erase(it);
            // The erase invalidates the iterator, so the loop must stop here.
            break;
        }
    }
    auto setScene = [&](auto& self, SceneObject& o) -> void {
        o.scene_ = &to;
        for (auto& c : o.children_) self(self, *c);
    };
    // Each object stores its own scene pointer, so moving the root's ownership is not enough.
    setScene(setScene, *root);
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
    }
    return nullptr;
}

SceneObject& SceneObject::CreateChild(std::string name) {
    auto child = std::make_unique<SceneObject>(std::move(name));
    child->parent_ = this;
    child->placement_.ParentChanged();
    // A child of a detached object gets null here and is detached too.
    child->scene_ = scene_;
    SceneObject& ref = *child;
    children_.push_back(std::move(child));
    return ref;
}

// Returns null for a type that cannot be created, where CloneDetached throws.
Component* SceneObject::AddComponent(const ComponentType& type) {
    if (!type.create) return nullptr;
    std::unique_ptr<Component> c(type.create());
    Component* raw = c.get();
    AdoptComponent(std::move(c));
    return raw;
}

void SceneObject::AdoptComponent(std::unique_ptr<Component> c) {
    c->owner_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    ComponentsChanged();
    if (scene_) detail::NoteLookups(ref);
    // Comes last, so that the runtime finds the component already owned and in the list.
    if (Runtime* r = GetRuntime()) r->OnComponentAdded(ref);
}

}  // namespace kv
