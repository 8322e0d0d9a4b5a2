#pragma once
// Component: game behaviour attached to a scene object. The runtime calls its lifecycle methods at
// fixed moments (see docs/engine.md); every class declares KV_COMPONENT(Name) in its body.

#include <cstdint>
#include <string>
#include <cstddef>
#include <type_traits>
#include <typeinfo>

#include "engine/core/object.h"
#include "engine/core/schema.h"

namespace kv {

namespace detail {
struct LookupBits;
}

class Component;
class SceneObject;
class Placement;
class Collider;
class Routine;
struct RoutineHandle;

/// Which lifecycle methods a type overrides, so that the runtime calls only those.
enum HookBits : uint32_t {
    kHookStart = 1u << 0,
    kHookUpdate = 1u << 1,
    kHookPhysicsStep = 1u << 2,
    kHookLateUpdate = 1u << 3,
};

/// Per-type information: name, execution order, factory, field copy.
struct ComponentType {
    const char* name = "";
    int executionOrder = 0;
    uint32_t hooks = 0;
    Component* (*create)() = nullptr;  // null for abstract types
    void (*copyFields)(Component& dst, const Component& src, const CloneMap& map) = nullptr;
    const SchemaBase* schema = nullptr;

    template <class T>
    static ComponentType Make(const char* typeName);
};

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
    Component& operator=(const Component& other) {
        enabled_ = other.enabled_;
        return *this;
    }
    ~Component() override = default;

    virtual const ComponentType& Type() const = 0;

    SceneObject& Owner() const { return *owner_; }
    Placement& Place() const;
    /// "ObjectName (TypeName)" for messages.
    std::string DebugName() const;

    bool Enabled() const { return enabled_; }
    /// Runs OnEnable or OnDisable at once when the object is active in the hierarchy.
    void SetEnabled(bool enabled);
    /// Enabled and on an object that is active in the hierarchy (OnEnable has run, OnDisable has not).
    bool IsActiveAndEnabled() const { return enabledState_; }
    /// Creation order among all components, for ordering within one execution order.
    uint64_t CreationSequence() const { return sequence_; }

    /// Starts a routine owned by this component; it runs at once up to its first wait. Refused (logged,
    /// empty handle) when the object is not active in the hierarchy.
    RoutineHandle StartRoutine(Routine&& routine);
    /// Stops a routine of this component; an empty or finished handle does nothing.
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // Lifecycle methods, each optional. Public so that the runtime can tell which ones a type overrides;
    // game code never calls them.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnPhysicsStep() {}
    virtual void OnLateUpdate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnQuit() {}

protected:
    /// An idle component sits out the per-frame passes (update, physics step, late update) until it says
    /// otherwise; for components whose pass would do nothing most frames, which must then set it themselves.
    void SetPassIdle(bool idle) { SetPassIdle(kHookUpdate | kHookPhysicsStep | kHookLateUpdate, idle); }
    /// The same for some of the passes only (HookBits of kHookUpdate, kHookPhysicsStep, kHookLateUpdate).
    void SetPassIdle(uint32_t passes, bool idle) {
        const uint8_t next = static_cast<uint8_t>(idle ? passIdle_ | passes : passIdle_ & ~passes);
        if (passIdle_ != next) ChangePassIdle(next);
    }

private:
    void ChangePassIdle(uint8_t idle);

    friend class SceneObject;
    friend class Runtime;
    friend class RoutineScheduler;
    friend struct detail::LookupBits;

    SceneObject* owner_ = nullptr;
    uint64_t sequence_ = 0;     // creation order, the tie-break within one execution order
    uint32_t routineCount_ = 0;  // running routines, so that stopping them costs nothing when there are none
    bool enabled_ = true;
    bool created_ = false;
    bool enabledState_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool inPasses_ = false;
    bool destroyed_ = false;
    uint8_t passIdle_ = 0;  // HookBits of the passes it sits out
    uint8_t lookupWatchesKnown_ = 0;  // how many lookup watches lookupWatches_ has been worked out for
    uint32_t lookupWatches_ = 0;      // bit k: lookup watch k matches this component's type
    uint32_t passSlot_ = 0;           // its byte in the runtime's pass flags, once inPasses_
};

namespace detail {
// A lifecycle method counts as overridden unless naming it through T finds Component's own.
// (When T overrides it as protected or private, the name is inaccessible here: overridden too.)
#define KV_DETAIL_HOOK_TEST(NAME)                                                              \
    template <class T>                                                                         \
    constexpr bool Overrides##NAME() {                                                         \
        if constexpr (requires { &T::NAME; }) {                                                \
            return !std::is_same_v<decltype(&T::NAME), void (Component::*)()>;                  \
        } else {                                                                               \
            return true;                                                                       \
        }                                                                                      \
    }
KV_DETAIL_HOOK_TEST(OnStart)
KV_DETAIL_HOOK_TEST(OnUpdate)
KV_DETAIL_HOOK_TEST(OnPhysicsStep)
KV_DETAIL_HOOK_TEST(OnLateUpdate)
#undef KV_DETAIL_HOOK_TEST

template <class T>
constexpr int ExecutionOrderOf() {
    if constexpr (requires { T::ExecutionOrder; }) return T::ExecutionOrder;
    else return 0;
}
}  // namespace detail

template <class T>
ComponentType ComponentType::Make(const char* typeName) {
    ComponentType t;
    t.name = typeName;
    t.executionOrder = detail::ExecutionOrderOf<T>();
    t.hooks = (detail::OverridesOnStart<T>() ? kHookStart : 0u) | (detail::OverridesOnUpdate<T>() ? kHookUpdate : 0u) |
              (detail::OverridesOnPhysicsStep<T>() ? kHookPhysicsStep : 0u) |
              (detail::OverridesOnLateUpdate<T>() ? kHookLateUpdate : 0u);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        t.create = []() -> Component* { return new T(); };
    }
    t.copyFields = [](Component& dst, const Component& src, const CloneMap& map) {
        SchemaOf<T>().CopyFields(static_cast<T*>(&dst), static_cast<const T*>(&src), map);
    };
    t.schema = &SchemaOf<T>();
    return t;
}

/// dynamic_cast<T*>(c), remembered per dynamic type: the lookups by type (GetComponent, FindAll) ask this
/// of every component they pass, and a failed dynamic_cast walks the class tree comparing type names.
/// Each thread keeps its own table (scenes are built on the loader thread).
template <class T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        struct Slot {
            const std::type_info* type = nullptr;
            std::ptrdiff_t offset = 0;
            bool isT = false;
        };
        constexpr size_t kSlots = 128;
        static thread_local Slot slots[kSlots];
        const std::type_info* type = &typeid(*c);
        size_t i = (reinterpret_cast<uintptr_t>(type) >> 4) % kSlots;
        for (size_t probes = 0; probes < kSlots; ++probes, i = (i + 1) % kSlots) {
            Slot& s = slots[i];
            if (s.type == type) {
                return s.isT ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + s.offset) : nullptr;
            }
            if (s.type) continue;
            T* t = dynamic_cast<T*>(c);
            s.type = type;
            s.isT = t != nullptr;
            s.offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : 0;
            return t;
        }
        return dynamic_cast<T*>(c);  // more types than slots
    }
}

}  // namespace kv

/// In the body of every component class: its type information. An optional
/// `static constexpr int ExecutionOrder = N;` (lower first, default 0) orders its calls among types.
#define KV_COMPONENT(T)                                                                   \
public:                                                                                   \
    static const ::kv::ComponentType& StaticType() {                                      \
        static const ::kv::ComponentType type = ::kv::ComponentType::Make<T>(#T);         \
        return type;                                                                      \
    }                                                                                     \
    const ::kv::ComponentType& Type() const override { return StaticType(); }            \
                                                                                          \
private:
