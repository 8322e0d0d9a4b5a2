#pragma once
// PoolBase<T>: a fixed ring of inactive copies of a template, made in advance so that nothing is spawned
// or destroyed during play. Get hands out the oldest copy and puts it straight back at the end of the
// ring; Release only deactivates. The ring never grows: asking for more copies than exist hands out
// copies still in use again. T is the component through which a copy is handled.
//
//   class CannonBallPool : public PoolBase<CannonBall> {
//       KV_COMPONENT(CannonBallPool)
//   public:
//       static void Describe(kv::Schema<CannonBallPool>& s) { PoolBase<CannonBall>::Describe(s); }
//       void OnStart() override { InitPool(); }
//   };

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_error.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/math/vec3.h"

template <class T>
class PoolBase : public kv::Component {
public:
    template <class S>
    static void Describe(S& s) {
        s.Field("objectTemplate", &PoolBase::objectTemplate);
        s.Field("initialCount", &PoolBase::initialCount, kv::InRange(1, 10000));
    }

    /// The front copy, activated and moved to the back of the ring. Throws std::logic_error when the pool
    /// holds no copy (fill it first). Allocates nothing.
    T& Get() { return Hand(nullptr); }
    /// As Get(), placed at the world position before it is activated. A copy already active is only
    /// moved (its OnEnable does not run again).
    T& Get(kv::Vec3 position) { return Hand(&position); }

    /// Deactivates the copy's object; the ring order is not touched. Null does nothing.
    void Release(T* obj) {
        if (obj) obj->Owner().SetActive(false);
    }

    /// Refuses a pool without a template at load: it would have nothing to copy.
    void Validate() const {
        if (!objectTemplate) throw kv::FieldError("objectTemplate", "is missing: the pool has nothing to copy");
    }

    /// Copies in the ring (its fixed size once filled).
    std::size_t Count() const { return poolQueue.size(); }

protected:
    PoolBase() = default;

    const kv::Ref<T>& Template() const { return objectTemplate; }
    /// The index of the copy that Get hands out next (in the order the copies were made).
    std::size_t FrontIndex() const { return poolHead; }
    /// For a pool that plays its copies itself: the index of the front copy (in the order the copies were
    /// made), moved to the back of the ring and placed at the world position, but not switched on.
    std::size_t Take(kv::Vec3 position) {
        if (poolQueue.empty()) throw std::logic_error("pool " + Owner().Path() + " is empty: fill it before Get");
        const std::size_t index = poolHead;
        poolHead = poolHead + 1 == poolQueue.size() ? 0 : poolHead + 1;
        T* copy = poolQueue[index].Get();
        if (!copy) throw std::logic_error("pool " + Owner().Path() + " lost a copy: copies are never destroyed alone");
        copy->Place().SetPosition(position);
        return index;
    }
    /// Copy i, in the order the copies were made (null if it was destroyed).
    T* CopyAt(std::size_t i) const { return poolQueue.at(i).Get(); }

    /// Spawns initialCount copies of objectTemplate's object as inactive children of this object, keeping
    /// the template's local placement, at the back of the ring. A second call adds a second set.
    void InitPool() {
        if (initialCount <= 0) return;
        T* original = objectTemplate.Get();
        if (!original) throw std::logic_error("pool " + Owner().Path() + " has no objectTemplate");
        // The back of the ring is just before its head; lay it out from index 0 so that new copies queue
        // behind every existing one.
        std::rotate(poolQueue.begin(), poolQueue.begin() + static_cast<std::ptrdiff_t>(poolHead), poolQueue.end());
        poolHead = 0;
        poolQueue.reserve(poolQueue.size() + static_cast<std::size_t>(initialCount));
        for (int i = 0; i < initialCount; ++i) {
            T& copy = kv::Spawn(*original, &Place(), true);
            poolQueue.emplace_back(&copy);
            copy.Owner().SetActive(false);
        }
    }
    void InitPool(T* _objectTemplate, int _initialCount) {
        objectTemplate = _objectTemplate;
        initialCount = _initialCount;
        InitPool();
    }

private:
    T& Hand(const kv::Vec3* position) {
        if (poolQueue.empty()) throw std::logic_error("pool " + Owner().Path() + " is empty: fill it before Get");
        const kv::Ref<T>& front = poolQueue[poolHead];
        // Advanced before activation, so that a Get made by the copy's own OnEnable takes the next one.
        poolHead = poolHead + 1 == poolQueue.size() ? 0 : poolHead + 1;
        T* copy = front.Get();
        if (!copy) throw std::logic_error("pool " + Owner().Path() + " lost a copy: copies are never destroyed alone");
        if (position) copy->Place().SetPosition(*position);
        copy->Owner().SetActive(true);
        return *copy;
    }

    kv::Ref<T> objectTemplate;
    int initialCount = 0;
    // The ring: poolQueue[poolHead] is the front, the entry before it the back. Handing out only moves
    // the head, so Get never touches the heap.
    std::vector<kv::Ref<T>> poolQueue;
    std::size_t poolHead = 0;
};
