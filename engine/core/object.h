#pragma once
// Object: the base of everything that can be destroyed, and Ref<T>, the only way one object refers to
// another. A Ref reads as empty once its target has been destroyed, so nothing ever dangles.

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "engine/core/contract.h"

namespace kv {

class Object;

namespace detail {
/// Shared between an object and every Ref to it; `target` becomes null when the object is destroyed.
struct Life {
    Object* target = nullptr;
};
/// How many lives have ended, in every thread: a holder of many Refs that finds it unchanged knows that
/// none of them has gone empty meanwhile, without reading them.
inline std::atomic<uint64_t> gLivesEnded{0};
}  // namespace detail

class Object {
public:
    Object() : life_(std::make_shared<detail::Life>(detail::Life{this})) {}
    // A copy is a new object with a life of its own; the fields are copied by the derived classes.
    Object(const Object&) : Object() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { Die(); }

    /// False once the object has been destroyed (the engine may still hold its memory for a moment).
    bool IsAlive() const { return life_->target != nullptr; }

    const std::shared_ptr<detail::Life>& Life() const { return life_; }

protected:
    /// Engine use: ends the object's life for every Ref without freeing it yet.
    void EndLife() { Die(); }
    friend class Runtime;

private:
    void Die() {
        if (!life_->target) return;
        life_->target = nullptr;
        detail::gLivesEnded.fetch_add(1, std::memory_order_relaxed);
    }
    std::shared_ptr<detail::Life> life_;
};

/// A non-owning reference that reads as empty once its target is destroyed. T may be an interface
/// implemented by an Object-derived class.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    Ref(T& p) { Reset(&p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : life_(other.LifeToken()), ptr_(other.Raw()) {}

    T* Get() const { return (life_ && life_->target) ? ptr_ : nullptr; }
    T* operator->() const {
        T* target = Get();
        KV_ASSERT(target, "an empty reference dereferenced (its object is destroyed or was never set)");
        return target;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }

    void Reset(T* p = nullptr) {
        ptr_ = p;
        life_.reset();
        if (!p) return;
        const Object* o = nullptr;
        if constexpr (std::is_base_of_v<Object, T>) {
            o = static_cast<const Object*>(p);
        } else {
            o = dynamic_cast<const Object*>(p);
        }
        if (o) life_ = o->Life();
        else ptr_ = nullptr;  // not an engine object: it could dangle, so refuse it
    }

    /// Identity comparison; two empty refs are equal whatever they once pointed at.
    template <class U>
    bool operator==(const Ref<U>& other) const { return Get() == other.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    // For conversions and the engine's remapping of copied hierarchies; not for game code.
    const std::shared_ptr<detail::Life>& LifeToken() const { return life_; }
    T* Raw() const { return ptr_; }

private:
    std::shared_ptr<detail::Life> life_;
    T* ptr_ = nullptr;
};

}  // namespace kv
