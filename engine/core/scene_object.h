#pragma once
// SceneObject: a named node of a scene (or of a template) with a layer, an active flag, a placement, its
// components and its children. An object owns its children and its components.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/placement.h"

namespace kv {

class Scene;
class Runtime;

class SceneObject final : public Object {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    /// An object outside every scene: the root of a template built in code or loaded from a file.
    static std::unique_ptr<SceneObject> CreateDetached(std::string name);

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    /// "Root/Child/Name", for messages.
    std::string Path() const;

    int Layer() const { return layer_; }
    /// Layers are 0..31; others are refused with an error.
    void SetLayer(int layer);
    /// Grows with every layer change of any object: lets the physics world, which files its colliders by
    /// layer, notice a change made between two of its syncs.
    static uint64_t LayerChanges() { return layerChanges_.load(std::memory_order_relaxed); }

    bool ActiveSelf() const { return activeSelf_; }
    /// Active itself and every ancestor active; never true for a template or a destroyed object.
    bool ActiveInHierarchy() const;
    /// Runs OnEnable / OnDisable of the affected components at once; deactivation also stops their
    /// routines. On a template it only sets the flag that copies start with.
    void SetActive(bool active);

    Placement& Place() { return placement_; }
    const Placement& Place() const { return placement_; }

    Scene* GetScene() const { return scene_; }
    Runtime* GetRuntime() const;
    bool IsTemplate() const { return scene_ == nullptr; }
    bool SurvivesLoads() const;
    /// Keeps this object's whole hierarchy (from its root) alive across scene loads.
    void MarkSurvivesLoads();

    SceneObject* Parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    SceneObject& Child(size_t index) const { return *children_.at(index); }
    SceneObject* FindChild(std::string_view name) const;
    /// A new empty, active child; in a scene it takes part in the frame at once.
    SceneObject& CreateChild(std::string name);

    /// Adds a component; on an object active in a scene its OnCreate and OnEnable run at once.
    template <class T, class... A>
    T& AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        AdoptComponent(std::move(c));
        return ref;
    }
    /// Adds a component of a registered type by its type information (data loaders); null if abstract.
    Component* AddComponent(const ComponentType& type);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    /// The first live component of type T (or implementing T) on this object, or null.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->destroyed_) continue;
            if (auto* t = ComponentCast<T>(c.get())) return t;
        }
        return nullptr;
    }
    /// Components of type T on this object and its descendants, in hierarchy order.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive, true);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        auto all = GetComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    /// The first T on this object or an ancestor.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_) {
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }

    bool IsBeingDestroyed() const { return destroying_; }

private:
    friend class Runtime;
    friend class Placement;
    friend class Scene;
    friend struct detail::LookupBits;

    // The lookup watches of its components, worked out again once a component came or went.
    void ComponentsChanged() { lookupWatchesKnown_ = kWatchesUnknown; }

    void AdoptComponent(std::unique_ptr<Component> c);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool isRoot) const {
        if (!includeInactive && !(isRoot ? ActiveInHierarchy() : activeSelf_)) return;
        for (const auto& c : components_) {
            if (c->destroyed_) continue;
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        }
        for (const auto& child : children_) child->CollectInChildren<T>(out, includeInactive, false);
    }

    // A placement's reads and moves look at the parent and the children: first, next to it.
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    Placement placement_;
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    // Counted from the scene loader's thread too (objects built there take their layers): atomic. A
    // count is all it is, ordering nothing, since an object being built is in no world yet.
    inline static std::atomic<uint64_t> layerChanges_{0};
    bool activeSelf_ = true;
    bool survivesLoads_ = false;
    bool destroying_ = false;
    // Switching on or off notes the lookup watches of the components (engine/core/lookup_watch.cpp): these
    // let an object whose components no watch matches be passed over without reading them.
    static constexpr uint8_t kWatchesUnknown = 0xFF;
    uint8_t lookupWatchesKnown_ = kWatchesUnknown;  // how many watches lookupWatches_ was worked out for
    uint32_t lookupWatches_ = 0;                    // the union of its components' watch bits
    Scene* scene_ = nullptr;
    std::string name_;
};

inline Placement* Placement::Parent() const {
    SceneObject* p = owner_->parent_;
    return p ? &p->placement_ : nullptr;
}

}  // namespace kv
