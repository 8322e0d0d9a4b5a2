#pragma once
// ObjectPooler<T>: a plain object (not a component) holding a queue of inactive copies of a template.
// Get takes a copy out of the queue, growing it by ExpandStep copies when it is empty; Return puts one
// back. Neither activates nor deactivates: that is the caller's business.

#include <cstddef>
#include <deque>
#include <stdexcept>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"

template <class T>
class ObjectPooler {
public:
    /// `count` inactive copies of `original`'s object at the root of the active scene.
    ObjectPooler(T* original, int count) : _template(original) { InitializePool(original, count); }
    /// The same as children of `parent`, each keeping the world placement of the template.
    ObjectPooler(T* original, int count, kv::Placement* parent) : _template(original) {
        if (parent) _parent = &parent->Owner();
        InitializePool(original, count, parent);
    }

    /// The front copy, taken out of the queue (not activated); the queue grows by ExpandStep when empty.
    T& Get() {
        if (_items.empty()) {
            kv::SceneObject* parent = _parent.Get();
            for (int i = 0; i < ExpandStep; ++i) SpawnInstance(_template.Get(), parent ? &parent->Place() : nullptr);
        }
        T* item = _items.front().Get();
        _items.pop_front();
        if (!item) throw std::logic_error("ObjectPooler: a queued copy was destroyed");
        return *item;
    }
    /// Queues `t` behind the copies already waiting (not deactivated). Null does nothing.
    void Return(T* t) {
        if (t) _items.emplace_back(t);
    }

    /// Copies waiting in the queue.
    std::size_t Count() const { return _items.size(); }

private:
    void InitializePool(T* original, int count) {
        for (int i = 0; i < count; ++i) SpawnInstance(original);
    }
    void InitializePool(T* original, int count, kv::Placement* parent) {
        for (int i = 0; i < count; ++i) SpawnInstance(original, parent);
    }
    void SpawnInstance(T* original) { SpawnInstance(original, nullptr); }
    void SpawnInstance(T* original, kv::Placement* parent) {
        if (!original) throw std::logic_error("ObjectPooler: the template is missing or destroyed");
        T& copy = kv::Spawn(*original, parent, false);
        _items.emplace_back(&copy);
        copy.Owner().SetActive(false);
    }

    static constexpr int ExpandStep = 10;
    std::deque<kv::Ref<T>> _items;
    kv::Ref<T> _template;
    kv::Ref<kv::SceneObject> _parent;  // the parent's object: reads as none once it is destroyed
};
