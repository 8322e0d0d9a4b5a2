#pragma once
// GameEvent: an authored asset holding one event without a value, so that components can talk through
// a shared asset instead of referencing each other.

#include <concepts>
#include <type_traits>
#include <utility>

#include "engine/core/data_asset.h"
#include "engine/events/event.h"

namespace DataAssetEvents {

class GameEvent : public kv::DataAsset {
    KV_DATA_ASSET(GameEvent)
public:
    static constexpr const char* MenuPath = "Quenlow Games/Game Event/Action";

    /// Member callback, removed again with the same object and member pointer (subscribe in OnEnable,
    /// unsubscribe in OnDisable). Adding it twice makes it run twice per raise.
    template <class Obj, class C>
        requires std::is_base_of_v<C, Obj>
    void AddListener(Obj* obj, void (C::*method)()) {
        Event.Subscribe(obj, method);
    }
    template <class Obj, class C>
        requires std::is_base_of_v<C, Obj>
    void AddListener(const Obj* obj, void (C::*method)() const) {
        Event.Subscribe(obj, method);
    }
    /// Removes the most recent matching subscription; nothing when there is none.
    template <class Obj, class C>
        requires std::is_base_of_v<C, Obj>
    void RemoveListener(Obj* obj, void (C::*method)()) {
        Event.Unsubscribe(obj, method);
    }
    template <class Obj, class C>
        requires std::is_base_of_v<C, Obj>
    void RemoveListener(const Obj* obj, void (C::*method)() const) {
        Event.Unsubscribe(obj, method);
    }

    void AddListener(void (*method)()) { Event.Subscribe(method); }
    void RemoveListener(void (*method)()) { Event.Unsubscribe(method); }

    /// A lambda or std::function: keep the id to remove it.
    template <class F>
        requires requires(kv::Event<>& e, F&& f) {
            { e.Subscribe(std::forward<F>(f)) } -> std::same_as<kv::SubscriptionId>;
        }
    kv::SubscriptionId AddListener(F&& method) {
        return Event.Subscribe(std::forward<F>(method));
    }
    /// The same, skipped once `owner` has been destroyed.
    template <class F>
        requires requires(kv::Event<>& e, const kv::Object& o, F&& f) { e.Subscribe(o, std::forward<F>(f)); }
    kv::SubscriptionId AddListener(const kv::Object& owner, F&& method) {
        return Event.Subscribe(owner, std::forward<F>(method));
    }
    void RemoveListener(kv::SubscriptionId id) { Event.Unsubscribe(id); }

    /// Calls the listeners as they were when the raise began, in subscription order.
    void Raise() { Event.Raise(); }

private:
    kv::Event<> Event;
};

}  // namespace DataAssetEvents
