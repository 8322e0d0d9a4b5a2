#pragma once
// Event<Args...>: a multicast list of callbacks (member functions, free functions, lambdas).
//
//   kv::Event<const ShotInfo&> Shot;
//   void OnEnable() override { cannon->Shot.Subscribe(this, &Hud::OnShot); }
//   void OnDisable() override { cannon->Shot.Unsubscribe(this, &Hud::OnShot); }
//   Shot.Raise(info);
//
// A raise walks the list as it was when the raise began: the list is shared with raises in progress and
// copied before it is changed, so callbacks may subscribe, unsubscribe, raise again, even destroy the event.
// Subscribers that are engine objects are skipped once they have died. Raising allocates nothing.

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace kv {

/// Names one lambda subscription; the empty id names none. Ids are unique across all events.
struct SubscriptionId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const SubscriptionId&) const = default;
};

namespace detail {
inline std::atomic<std::uint64_t> nextSubscriptionId{1};

// Member function pointers are two words on the ABIs we ship on; a wider one fails to compile.
inline constexpr std::size_t kCallbackKeyBytes = 2 * sizeof(void*);

// The liveness token of a subscriber, or null when it is not an engine object (then it is not tracked).
template <class T>
std::shared_ptr<Life> LifeOf(const T* p) {
    if constexpr (std::is_base_of_v<Object, T>) {
        return static_cast<const Object*>(p)->Life();
    } else if constexpr (std::is_polymorphic_v<T>) {
        if (const Object* o = dynamic_cast<const Object*>(p)) return o->Life();
        return nullptr;
    } else {
        return nullptr;
    }
}
}  // namespace detail

/// Main thread only: neither subscribing nor raising is thread-safe.
template <class... Args>
class Event {
    static_assert(!(std::is_rvalue_reference_v<Args> || ...),
                  "every callback receives the same arguments, so they cannot be moved into one");

    // Callables that take the std::function path; function pointers keep their own overload.
    template <class F>
    static constexpr bool LambdaLike =
        !std::is_pointer_v<std::remove_cvref_t<F>> && !std::is_function_v<std::remove_reference_t<F>> &&
        !std::is_member_pointer_v<std::remove_cvref_t<F>> && std::invocable<std::decay_t<F>&, Args...>;

public:
    Event() = default;
    /// A copy starts with no subscribers (they listen to the original), and assigning keeps the target's
    /// own: a copied ship must not notify the listeners of the one it was copied from.
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }
    Event(Event&& other) noexcept : list_(std::move(other.list_)) {}
    Event& operator=(Event&& other) noexcept {
        std::shared_ptr<List> old = std::exchange(list_, std::move(other.list_));
        return *this;
    }
    ~Event() = default;

    /// Member callback, identified by (object, &Class::Method): unsubscribe with the same member pointer
    /// (an override named through the derived class is another one). An engine object, or an interface
    /// whose object is one, is skipped once destroyed; any other subscriber must unsubscribe before it
    /// dies. A null object subscribes nothing.
    template <class Obj, class C>
        requires std::is_base_of_v<C, Obj>
    void Subscribe(Obj* obj, void (C::*method)(Args...)) {
        if (!obj) return;
        using M = decltype(method);
        Slot slot = MemberSlot<C, M, &CallMember<C, M>>(static_cast<C*>(obj), method);
        slot.life = detail::LifeOf<Obj>(obj);
        Add(std::move(slot));
    }
    template <class Obj, class C>
        requires std::is_base_of_v<C, Obj>
    void Subscribe(const Obj* obj, void (C::*method)(Args...) const) {
        if (!obj) return;
        using M = decltype(method);
        Slot slot = MemberSlot<const C, M, &CallConstMember<C, M>>(static_cast<const C*>(obj), method);
        slot.life = detail::LifeOf<Obj>(obj);
        Add(std::move(slot));
    }
    /// Removes the most recent subscription of (object, method); does nothing when there is none.
    template <class Obj, class C>
        requires std::is_base_of_v<C, Obj>
    void Unsubscribe(Obj* obj, void (C::*method)(Args...)) {
        if (!obj) return;
        using M = decltype(method);
        Remove(MemberSlot<C, M, &CallMember<C, M>>(static_cast<C*>(obj), method));
    }
    template <class Obj, class C>
        requires std::is_base_of_v<C, Obj>
    void Unsubscribe(const Obj* obj, void (C::*method)(Args...) const) {
        if (!obj) return;
        using M = decltype(method);
        Remove(MemberSlot<const C, M, &CallConstMember<C, M>>(static_cast<const C*>(obj), method));
    }

    /// Free or static function, identified by its address. Null subscribes nothing.
    void Subscribe(void (*fn)(Args...)) {
        if (fn) Add(FreeSlot(fn));
    }
    /// Removes the most recent subscription of fn; does nothing when there is none.
    void Unsubscribe(void (*fn)(Args...)) {
        if (fn) Remove(FreeSlot(fn));
    }

    /// Any other callable (a lambda, a std::function); keep the id to unsubscribe. An empty
    /// std::function subscribes nothing and returns the empty id.
    template <class F>
        requires LambdaLike<F>
    SubscriptionId Subscribe(F&& fn) {
        return AddFunction(nullptr, std::forward<F>(fn));
    }
    /// The same, skipped (and never called again) once `owner` has died.
    template <class F>
        requires LambdaLike<F>
    SubscriptionId Subscribe(const Object& owner, F&& fn) {
        return AddFunction(owner.Life(), std::forward<F>(fn));
    }
    /// Removes that subscription; an empty, stale or foreign id does nothing.
    void Unsubscribe(SubscriptionId id) {
        if (!id) return;
        Slot probe;
        probe.invoke = &CallFunction;
        probe.id = id.value;
        Remove(probe);
    }

    /// Calls every live subscriber of the current list in subscription order. An exception from a
    /// callback ends this raise and reaches the caller; the event stays usable.
    void Raise(Args... args) const { Call(args...); }
    void operator()(Args... args) const { Call(args...); }

    /// Live subscriptions (a duplicate counts twice; dead subscribers do not count).
    std::size_t Count() const {
        std::size_t n = 0;
        if (list_) {
            for (const Slot& s : *list_) n += s.Dead() ? 0 : 1;
        }
        return n;
    }
    bool Empty() const { return Count() == 0; }
    /// Drops every subscription; a raise in progress still finishes its own list.
    void Clear() { std::shared_ptr<List> old = std::move(list_); }

private:
    struct Slot {
        // Arguments reach the callbacks as the raise's own lvalues, so nothing is copied on the way.
        using Invoke = void (*)(const Slot&, Args&...);

        Invoke invoke = nullptr;   // also tells the kinds (and the member types) apart
        void* object = nullptr;    // member callbacks
        alignas(void*) unsigned char key[detail::kCallbackKeyBytes] = {};  // method or function pointer bytes
        std::uint64_t id = 0;      // lambda subscriptions
        std::shared_ptr<detail::Life> life;  // tracked subscriber or owner; null when untracked
        std::function<void(Args...)> function;

        bool Dead() const { return life && !life->target; }
        bool Matches(const Slot& probe) const {
            if (invoke != probe.invoke) return false;
            if (probe.id != 0) return id == probe.id;
            return object == probe.object && std::memcmp(key, probe.key, sizeof(key)) == 0;
        }
    };
    using List = std::vector<Slot>;

    template <class Target, class M, typename Slot::Invoke Thunk>
    static Slot MemberSlot(Target* obj, M method) {
        static_assert(sizeof(M) <= detail::kCallbackKeyBytes, "member function pointer wider than expected");
        Slot slot;
        slot.invoke = Thunk;
        slot.object = const_cast<void*>(static_cast<const void*>(obj));
        std::memcpy(slot.key, &method, sizeof(M));
        return slot;
    }
    static Slot FreeSlot(void (*fn)(Args...)) {
        static_assert(sizeof(fn) <= detail::kCallbackKeyBytes);
        Slot slot;
        slot.invoke = &CallFree;
        std::memcpy(slot.key, &fn, sizeof(fn));
        return slot;
    }

    template <class C, class M>
    static void CallMember(const Slot& s, Args&... args) {
        M method;
        std::memcpy(&method, s.key, sizeof(M));
        (static_cast<C*>(s.object)->*method)(args...);
    }
    template <class C, class M>
    static void CallConstMember(const Slot& s, Args&... args) {
        M method;
        std::memcpy(&method, s.key, sizeof(M));
        (static_cast<const C*>(s.object)->*method)(args...);
    }
    static void CallFree(const Slot& s, Args&... args) {
        void (*fn)(Args...);
        std::memcpy(&fn, s.key, sizeof(fn));
        fn(args...);
    }
    static void CallFunction(const Slot& s, Args&... args) { s.function(args...); }

    template <class F>
    SubscriptionId AddFunction(std::shared_ptr<detail::Life> life, F&& fn) {
        Slot slot;
        slot.function = std::function<void(Args...)>(std::forward<F>(fn));
        if (!slot.function) return {};
        slot.invoke = &CallFunction;
        slot.id = detail::nextSubscriptionId.fetch_add(1, std::memory_order_relaxed);
        slot.life = std::move(life);
        const SubscriptionId id{slot.id};
        Add(std::move(slot));
        return id;
    }

    // Both edits drop dead subscribers on the way, so objects destroyed without unsubscribing do not pile
    // up and a new object at a dead one's address never matches its leftovers.
    void Add(Slot&& slot) {
        if (list_ && list_.use_count() == 1) {
            std::erase_if(*list_, [](const Slot& s) { return s.Dead(); });
            list_->push_back(std::move(slot));
            return;
        }
        auto next = std::make_shared<List>();
        if (list_) {
            next->reserve(list_->size() + 1);
            for (const Slot& s : *list_) {
                if (!s.Dead()) next->push_back(s);
            }
        }
        next->push_back(std::move(slot));
        list_ = std::move(next);
    }

    void Remove(const Slot& probe) {
        if (!list_) return;
        std::size_t found = list_->size();
        for (std::size_t i = list_->size(); i-- > 0;) {
            const Slot& s = (*list_)[i];
            if (!s.Dead() && s.Matches(probe)) {
                found = i;
                break;
            }
        }
        if (found == list_->size()) return;

        if (list_.use_count() == 1) {
            // Destroyed once the list is whole again: captures may unsubscribe in their destructors.
            Slot removed = std::move((*list_)[found]);
            list_->erase(list_->begin() + static_cast<std::ptrdiff_t>(found));
            std::erase_if(*list_, [](const Slot& s) { return s.Dead(); });
            return;
        }
        auto next = std::make_shared<List>();
        next->reserve(list_->size() - 1);
        for (std::size_t i = 0; i < list_->size(); ++i) {
            const Slot& s = (*list_)[i];
            if (i != found && !s.Dead()) next->push_back(s);
        }
        std::shared_ptr<List> old = std::exchange(list_, std::move(next));
    }

    void Call(Args&... args) const {
        // The raise holds its own reference: edits made by callbacks copy the list instead of changing this
        // one, and nothing below touches `this`, so a callback may even destroy the event.
        const std::shared_ptr<const List> list = list_;
        if (!list) return;
        for (const Slot& s : *list) {
            if (s.Dead()) continue;
            s.invoke(s, args...);
        }
    }

    std::shared_ptr<List> list_;  // null until the first subscription
};

}  // namespace kv
