#pragma once
// Runtime: the scenes, the lifecycle of their objects, and the frame loop.
//
// Sections: current runtime - frame - scenes - objects (create, spawn, destroy) - lookups - subsystems.
// One runtime is current at a time; game code reaches it through the free functions at the end.

#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>
#include <tuple>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/lookup_watch.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/viewport.h"
#include "engine/core/routine_scheduler.h"

namespace kv {

/// An engine service that takes part in the frame (physics, tweens, input, rendering, scene loading). Each
/// call is a moment of the frame (docs/engine.md, "The frame"); within one moment services run by their
/// priority (a service class's `static constexpr int FramePriority`, default 0, lower first), then in the
/// order they were made.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    /// The frame's beginning, before any component runs: input is sampled, clicks are dispatched.
    virtual void BeginFrame() {}
    /// In each physics step, after its OnPhysicsStep calls and before the routines waiting for it.
    virtual void AfterPhysicsStep() {}
    /// After the updates and the timed routines, before the late updates; the frame's game time and
    /// real time.
    virtual void AfterUpdate(double /*scaledDt*/, double /*unscaledDt*/) {}
    /// After the late updates, before the routines waiting for the end of the frame.
    virtual void Render() {}
    /// Last in the frame, after deferred destroys.
    virtual void EndOfFrame() {}
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The current runtime; the first one made is current until another is made current.
    static Runtime& Current();
    static Runtime* CurrentOrNull();
    void MakeCurrent();

    // --- frame ---------------------------------------------------------------------------------------
    /// Runs one frame of `realDt` seconds (see docs/engine.md for the order inside).
    void Frame(double realDt);
    TimeState& GetTime() { return time_; }
    bool InFrame() const { return inFrame_; }
    /// Advances after every part of the frame in which game code may have moved placements (and once
    /// at each frame's beginning, for moves made between frames). A cache of world placements (the
    /// physics world) reads them again when this has changed since it last did.
    uint64_t PlacementChanges() const { return placementChanges_; }
    /// OnQuit of every created component, then every scene destroyed (their OnDisable and OnDestroy run).
    void Shutdown();

    // --- scenes --------------------------------------------------------------------------------------
    /// A new empty loaded scene; it becomes the active scene when there is none.
    Scene& CreateScene(std::string path, int buildIndex = -1);
    Scene& ActiveScene();
    void SetActiveScene(Scene& scene);
    /// Loaded scenes in load order; the scene of the survivors of loads is not among them.
    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return scenes_; }
    Scene& SurvivorScene() { return *survivors_; }
    /// Destroys every object of the scene now and forgets it. Survivors live in their own scene.
    void UnloadScene(Scene& scene);
    /// Puts built root objects into `scene` (all of them first), then runs their creation in order.
    void AttachRoots(Scene& scene, std::vector<std::unique_ptr<SceneObject>> roots);

    // --- objects -------------------------------------------------------------------------------------
    /// A new empty active object in the active scene, or under `parent`.
    SceneObject& CreateObject(std::string name, Placement* parent = nullptr);
    /// Copies a template (or any object) with its descendants; references inside it point into the copy.
    SceneObject& Spawn(const SceneObject& original);
    /// As a child of `parent` (null: the active scene's root). keepLocal: the original's local placement
    /// becomes the copy's local one; otherwise its world placement is kept.
    SceneObject& Spawn(const SceneObject& original, Placement* parent, bool keepLocal = true);
    SceneObject& Spawn(const SceneObject& original, Vec3 position, Quat rotation);
    /// Copies the object that carries `original` and returns the matching component of the copy.
    template <class T>
    T& Spawn(const T& original, Placement* parent = nullptr, bool keepLocal = true) {
        const SceneObject& from = original.Owner();
        SceneObject& copy = Spawn(from, parent, keepLocal);
        return MatchingComponent(original, from, copy);
    }
    template <class T>
    T& Spawn(const T& original, Vec3 position, Quat rotation) {
        const SceneObject& from = original.Owner();
        SceneObject& copy = Spawn(from, position, rotation);
        return MatchingComponent(original, from, copy);
    }
    /// A detached copy of a hierarchy, not in any scene and not created (for templates and loaders);
    /// `map` (optional) receives every original object and component with its copy.
    static std::unique_ptr<SceneObject> CloneDetached(const SceneObject& original, CloneMap* map = nullptr);

    /// Puts a detached tree under a detached parent (building templates), keeping its local values.
    static void AdoptDetached(SceneObject& parent, std::unique_ptr<SceneObject> child);

    /// Destroys at the end of the frame; twice, or on a dead object, is harmless.
    void Destroy(Object& object);
    /// Destroys at once: OnDisable then OnDestroy, children first; every Ref to it reads empty.
    void DestroyNow(Object& object);

    // --- lookups -------------------------------------------------------------------------------------
    /// The first T on an active object of the loaded scenes (load order, then survivors; hierarchy order).
    /// The first of FindAll's answer, kept as it is (code that asks every frame, such as the pause menu
    /// looking for its panels, costs a look at a kept list).
    template <class T>
    T* FindFirst() const {
        static std::vector<T*> all;
        FindAllOf(all);
        return all.empty() ? nullptr : all.front();
    }
    /// Every T on an active object of the loaded scenes, in FindFirst's order (kept between calls, as
    /// FindAllOf's answers are).
    template <class T>
    std::vector<T*> FindAll() const {
        std::vector<T*> out;
        FindAllOf(out);
        return out;
    }

    /// FindAll for several types in one walk over the objects: each list is replaced by what FindAll of its
    /// type gives, in the same order (so its first entry is what FindFirst gives). The answer is kept until
    /// a component of one of these types is added or destroyed, or its object is attached, moved in the
    /// hierarchy, switched on or off or destroyed (detail::LookupWatch), so code that asks every frame (the
    /// autoplay bot, the interface's counters) walks only then.
    template <class... Ts>
    void FindAllOf(std::vector<Ts*>&... lists) const {
        struct Kept {
            const Runtime* runtime = nullptr;
            uint64_t changes = 0;
            std::tuple<std::vector<Ts*>...> lists;
        };
        static Kept kept;
        static detail::LookupWatch* const watch =
            detail::AddLookupWatch([](Component& c) { return ((dynamic_cast<Ts*>(&c) != nullptr) || ...); });
        const uint64_t changes = watch ? watch->changes : 0;
        if (watch && kept.runtime == this && kept.changes == changes) {
            std::tie(lists...) = kept.lists;  // copies into the callers' lists, whose capacity is kept
            return;
        }
        WalkAllOf(lists...);
        kept.runtime = this;
        kept.changes = changes;
        kept.lists = std::tie(lists...);
    }

private:
    template <class... Ts>
    void WalkAllOf(std::vector<Ts*>&... lists) const {
        constexpr size_t kTypes = sizeof...(Ts);
        static_assert(kTypes <= 32);
        // Which of the types each dynamic type converts to, and where: one table lookup per component
        // instead of one cast per component and type.
        struct Slot {
            const std::type_info* type = nullptr;
            uint32_t mask = 0;
            std::ptrdiff_t offset[kTypes] = {};
        };
        constexpr size_t kSlots = 256;
        static thread_local Slot slots[kSlots];
        (lists.clear(), ...);
        ForEachActiveObject([&](SceneObject& o) {
            for (const auto& owned : o.Components()) {
                Component* c = owned.get();
                if (!c->IsAlive()) continue;
                const std::type_info* type = &typeid(*c);
                Slot* slot = nullptr;
                size_t i = (reinterpret_cast<uintptr_t>(type) >> 4) % kSlots;
                for (size_t probes = 0; probes < kSlots; ++probes, i = (i + 1) % kSlots) {
                    if (slots[i].type == type || !slots[i].type) {
                        slot = &slots[i];
                        break;
                    }
                }
                if (slot && !slot->type) {
                    slot->type = type;
                    size_t k = 0;
                    ((void)([&] {
                         if (auto* t = dynamic_cast<Ts*>(c)) {
                             slot->mask |= 1u << k;
                             slot->offset[k] = reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c);
                         }
                         ++k;
                     }()),
                     ...);
                }
                size_t k = 0;
                ((void)([&] {
                     if (!slot) {
                         if (auto* t = dynamic_cast<Ts*>(c)) lists.push_back(t);  // more types than slots
                     } else if (slot->mask & (1u << k)) {
                         lists.push_back(reinterpret_cast<Ts*>(reinterpret_cast<char*>(c) + slot->offset[k]));
                     }
                     ++k;
                 }()),
                 ...);
            }
            return true;
        });
    }

public:
    RoutineScheduler& Routines() { return routines_; }
    /// The screen this runtime is shown on.
    Viewport& GetViewport() { return viewport_; }
    const Viewport& GetViewport() const { return viewport_; }

    // --- subsystems ----------------------------------------------------------------------------------
    /// Subsystems are called by priority (lower first), then in the order they were added; the runtime
    /// does not own them.
    void AddSubsystem(Subsystem& subsystem, int priority = 0);
    void RemoveSubsystem(Subsystem& subsystem);

    /// This runtime's instance of an engine service (tweens, physics, input...), made on first use with
    /// `S(Runtime&)` and taking part in the frame as a subsystem. Services end after the scenes.
    template <class S>
    S& GetService() {
        if (S* existing = FindService<S>()) return *existing;
        return MakeService<S>();
    }
    /// The service if it has been made, else null.
    template <class S>
    S* FindService() const {
        const size_t id = ServiceId<S>();
        return id < serviceSlots_.size() ? static_cast<S*>(serviceSlots_[id]) : nullptr;
    }

    /// Calls game code for `c`: an exception is logged with the object and component, and play goes on.
    template <class F>
    void Call(const Component& c, const char* what, F&& f) {
        try {
            f();
        } catch (...) {
            ReportFailure(what, c.DebugName(), std::current_exception());
        }
    }
    /// The same for calls that belong to no component (event callbacks, click handlers).
    template <class F>
    static void CallUnowned(const char* what, const std::string& who, F&& f) {
        try {
            f();
        } catch (...) {
            ReportFailure(what, who, std::current_exception());
        }
    }
    static void ReportFailure(const char* what, const std::string& who, std::exception_ptr error);

    // Engine internals used by SceneObject and Component.
    void OnComponentAdded(Component& c);
    void OnActiveChanged(SceneObject& o, bool wasActiveInHierarchy);
    void SyncComponent(Component& c);
    /// Brings the passes' flag for `c` up to date with its state (on, destroyed, idle).
    void NotePassLive(const Component& c);

private:
    class Operation;
    /// A cleared list borrowed for the length of one call; nested calls get lists of their own.
    struct ScratchList {
        explicit ScratchList(Runtime& r) : runtime(r), list(r.BorrowScratch()) {}
        ~ScratchList() { --runtime.scratchDepth_; }
        ScratchList(const ScratchList&) = delete;
        ScratchList& operator=(const ScratchList&) = delete;
        Runtime& runtime;
        std::vector<SceneObject*>& list;
    };
    std::vector<SceneObject*>& BorrowScratch() {
        if (scratchDepth_ == scratch_.size()) scratch_.emplace_back();
        auto& v = scratch_[scratchDepth_++];
        v.clear();
        return v;
    }

    template <class S>
    static constexpr int FramePriorityOf() {
        if constexpr (requires { S::FramePriority; }) return S::FramePriority;
        else return 0;
    }
    // Kept out of GetService, so that finding a service made already is a few instructions inline.
    template <class S>
    [[gnu::noinline]] S& MakeService() {
        auto made = std::make_unique<S>(*this);
        S& ref = *made;
        const size_t id = ServiceId<S>();
        if (id >= serviceSlots_.size()) serviceSlots_.resize(id + 1, nullptr);
        serviceSlots_[id] = &ref;
        services_.emplace_back(id, std::move(made));
        AddSubsystem(ref, FramePriorityOf<S>());
        return ref;
    }
    // Each service type's own small number, handed out at its first use in the process: services are found
    // by it in one step (the physics world is asked for by every query).
    static size_t NextServiceId();
    template <class S>
    static size_t ServiceId() {
        static const size_t id = NextServiceId();
        return id;
    }  // RAII depth counter: memory is freed only outside every engine operation

    template <class F>
    void ForEachActiveObject(F&& visit) const {
        auto walk = [&](auto& self, SceneObject& o) -> bool {
            if (!o.ActiveSelf() || o.IsBeingDestroyed() || !o.IsAlive()) return true;
            if (!visit(o)) return false;
            for (size_t i = 0; i < o.ChildCount(); ++i) {
                if (!self(self, o.Child(i))) return false;
            }
            return true;
        };
        for (const auto& s : scenes_) {
            for (const auto& r : s->roots_) {
                if (!walk(walk, *r)) return;
            }
        }
        for (const auto& r : survivors_->roots_) {
            if (!walk(walk, *r)) return;
        }
    }

    template <class T>
    static T& MatchingComponent(const T& original, const SceneObject& from, SceneObject& copy) {
        const auto& comps = from.Components();
        for (size_t i = 0; i < comps.size(); ++i) {
            if (comps[i].get() == &original) return static_cast<T&>(*copy.Components().at(i));
        }
        ContractFailed("component not on its owner", __FILE__, __LINE__);
    }

    // By index: a service made during a subsystem's call joins the list without breaking the loop (and
    // runs in this moment when its priority comes after the one running).
    template <class F>
    void ForEachSubsystem(F&& f) {
        for (subsystemCursor_ = 0; subsystemCursor_ < subsystems_.size(); ++subsystemCursor_) {
            f(*subsystems_[subsystemCursor_].subsystem);
        }
        subsystemCursor_ = kNoCursor;
    }
    void Awaken(SceneObject& root);
    void StartPass();
    void PhysicsStep();
    // A pass list's entry carries the component's slot in passLive_, so that a pass can skip a switched-off
    // component without reading it: at a thousand ships most pooled ones are off and far out of cache.
    struct PassEntry {
        Component* component;
        uint32_t slot;
    };
    template <uint32_t Hook>
    void RunPass(std::vector<PassEntry>& list);
    void AddToPasses(Component& c);
    void FlushDestroys();
    void DestroyObjectNow(SceneObject& o);
    void DestroyComponentNow(Component& c);
    void CollectGarbage();
    void DestroyAllRoots(Scene& scene);
    void Attach(std::unique_ptr<SceneObject> root, Scene& scene, Placement* parent);
    std::unique_ptr<SceneObject> Detach(SceneObject& o);

    TimeState time_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> survivors_;
    Scene* activeScene_ = nullptr;
    RoutineScheduler routines_;
    Viewport viewport_;
    struct PrioritisedSubsystem {
        int priority;
        Subsystem* subsystem;
    };
    static constexpr size_t kNoCursor = ~size_t{0};
    std::vector<PrioritisedSubsystem> subsystems_;  // by priority, then in the order added
    size_t subsystemCursor_ = kNoCursor;             // the one running, during ForEachSubsystem
    uint64_t placementChanges_ = 0;
    std::vector<std::pair<size_t, std::unique_ptr<Subsystem>>> services_;  // in the order made, by ServiceId
    std::vector<Subsystem*> serviceSlots_;                                  // by ServiceId; null if not made

    std::vector<Component*> startQueue_;
    std::vector<Component*> startScratch_;
    std::vector<PassEntry> updates_;
    std::vector<PassEntry> physicsSteps_;
    std::vector<PassEntry> lateUpdates_;
    std::vector<uint8_t> passLive_;        // by slot: the passes (HookBits) it takes: enabled, not destroyed, not idle
    std::vector<uint32_t> freePassSlots_;  // slots of collected components
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<std::unique_ptr<SceneObject>> deadObjects_;
    std::vector<Component*> deadComponents_;  // still owned by their objects until collected
    std::deque<std::vector<SceneObject*>> scratch_;  // a deque: growing it keeps the lists in use in place
    size_t scratchDepth_ = 0;
    bool passesDirty_ = false;
    bool inFrame_ = false;
    int depth_ = 0;
};

// --- game-code access to the current runtime -------------------------------------------------------
inline void Destroy(Object& o) { Runtime::Current().Destroy(o); }
inline void DestroyNow(Object& o) { Runtime::Current().DestroyNow(o); }
inline SceneObject& Spawn(const SceneObject& original) { return Runtime::Current().Spawn(original); }
inline SceneObject& Spawn(const SceneObject& original, Placement* parent, bool keepLocal = true) {
    return Runtime::Current().Spawn(original, parent, keepLocal);
}
inline SceneObject& Spawn(const SceneObject& original, Vec3 position, Quat rotation) {
    return Runtime::Current().Spawn(original, position, rotation);
}
template <class T>
T& Spawn(const T& original, Placement* parent = nullptr, bool keepLocal = true) {
    return Runtime::Current().Spawn(original, parent, keepLocal);
}
template <class T>
T& Spawn(const T& original, Vec3 position, Quat rotation) {
    return Runtime::Current().Spawn(original, position, rotation);
}
template <class T>
T* FindFirst() {
    return Runtime::Current().FindFirst<T>();
}

}  // namespace kv
