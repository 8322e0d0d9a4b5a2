/*
 * Keeps the scenes and takes their objects through life, from attachment to the release of their
 * memory. Attach links a tree into a scene, and Awaken passes its components to SyncComponent,
 * which makes the OnCreate, OnEnable and OnDisable calls as their state requires. Destroy only
 * queues a request; FlushDestroys and DestroyNow run the final calls and park the dead in lists,
 * which CollectGarbage empties later. Game code can re-enter at each of these calls, so flags are
 * set before calling out and liveness is checked again afterwards. The subsystem list is kept in
 * priority order, even when changed while it is being walked.
 */
#include "engine/core/runtime.h"

#include "engine/core/lookup_watch.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "engine/core/runtime_internal.h"

namespace kv {

// Not an owning pointer. It is null before the first Runtime is made and again after the current
// one is destroyed.
Runtime* runtime_detail::gCurrent = nullptr;

namespace {
using runtime_detail::gCurrent;
TimeState gDefaultTime;  // read by Time when no runtime exists

// Numbers start at 1, because a sequence_ of 0 marks a component that has none yet. The counter is
// shared by all runtimes.
uint64_t NextSequence() {
    static uint64_t sequence = 0;
    return ++sequence;
}

// Parents come before their children: A with children B and C gives A, B, C. Callers walk this
// copy, so game code may change the hierarchy meanwhile.
void CollectPreOrder(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (size_t i = 0; i < o.ChildCount(); ++i) CollectPreOrder(o.Child(i), out);
}

// Children come before their parents, as destruction needs: the same tree gives B, C, A.
void CollectPostOrder(SceneObject& o, std::vector<SceneObject*>& out) {
    for (size_t i = 0; i < o.ChildCount(); ++i) CollectPostOrder(o.Child(i), out);
    out.push_back(&o);
}
}  // namespace

TimeState& Time::State() { return gCurrent ? gCurrent->GetTime() : gDefaultTime; }

size_t Runtime::NextServiceId() {
    static std::atomic<size_t> next{0};
    // Returns the value before the addition, so ids run 0, 1, 2. Only uniqueness matters, hence
    // the relaxed order.
    return next.fetch_add(1, std::memory_order_relaxed);
}

// The survivors' scene stays out of scenes_, so walks over the loaded scenes have to add it
// themselves.
Runtime::Runtime() : survivors_(std::make_unique<Scene>(*this, "SurvivesLoads", -1)) {
    if (!gCurrent) gCurrent = this;
}

Runtime::~Runtime() {
    Runtime* previous = gCurrent;
    gCurrent = this;  // OnQuit and OnDisable calls reach this runtime's services
    Shutdown();
    routines_.Clear();
    // These are plain pointers to the services, so they go before the services do. Each service's
    // slot is likewise nulled before its destructor runs, and FindService then gives null instead
    // of a half-destroyed service.
    subsystems_.clear();
    while (!services_.empty()) {  // in reverse order of making
        serviceSlots_[services_.back().first] = nullptr;
        services_.pop_back();
    }
    gCurrent = previous;
    if (gCurrent == this) gCurrent = nullptr;
}

Runtime& Runtime::Current() {
    KV_ASSERT(gCurrent, "no runtime exists (make a Runtime before using the engine's services)");
    return *gCurrent;
}
Runtime* Runtime::CurrentOrNull() { return gCurrent; }

Vec2 Viewport::CurrentScreenSize() { return gCurrent ? gCurrent->GetViewport().ScreenSize() : DefaultSize; }
void Runtime::MakeCurrent() { gCurrent = this; }

void Runtime::ReportFailure(const char* what, const std::string& who, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + " of " + who + " failed: " + e.what());
    } catch (...) {
        Log::Error(std::string(what) + " of " + who + " failed with an unknown exception");
    }
}

void Runtime::Shutdown() {
    Operation op(*this);
    // Collected before any OnQuit call, since those calls may add or remove objects. All OnQuit
    // calls come before the first scene is destroyed.
    std::vector<SceneObject*> all;
    for (const auto& s : scenes_) {
        for (const auto& r : s->roots_) CollectPreOrder(*r, all);
    }
    for (const auto& r : survivors_->roots_) CollectPreOrder(*r, all);
    for (SceneObject* o : all) {
        for (const auto& c : o->components_) {
            if (c->created_ && !c->destroyed_) {
                Component* cp = c.get();
                Call(*cp, "OnQuit", [cp] { cp->OnQuit(); });
            }
        }
    }
    while (!scenes_.empty()) UnloadScene(*scenes_.front());
    DestroyAllRoots(*survivors_);
    // Requests still waiting are dropped, not run.
    destroyQueue_.clear();
}

// --- scenes ----------------------------------------------------------------------------------------

Scene& Runtime::CreateScene(std::string path, int buildIndex) {
    // Scenes are held by pointer, so references to them stay valid when the vector grows.
    scenes_.push_back(std::make_unique<Scene>(*this, std::move(path), buildIndex));
    Scene& s = *scenes_.back();
    if (!activeScene_) activeScene_ = &s;
    return s;
}

Scene& Runtime::ActiveScene() {
    if (!activeScene_) return CreateScene("Untitled");
    return *activeScene_;
}

void Runtime::SetActiveScene(Scene& scene) { activeScene_ = &scene; }

void Runtime::UnloadScene(Scene& scene) {
    Operation op(*this);
    DestroyAllRoots(scene);
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& p) { return p.get() == &scene; });
    // A scene not in the list, such as the survivors' one, is emptied but not removed.
    if (it == scenes_.end()) return;
    // Held here so the scene outlives its removal from the list and the active-scene check. The
    // most recently loaded remaining scene then takes over, or none.
    std::unique_ptr<Scene> gone = std::move(*it);
    scenes_.erase(it);
    if (activeScene_ == gone.get()) activeScene_ = scenes_.empty() ? nullptr : scenes_.back().get();
}

void Runtime::DestroyAllRoots(Scene& scene) {
    // The scene goes as a whole: its roots leave it first, so that each destroy need not search for and
    // erase its root from the scene's list (quadratic for large scenes).
    std::vector<std::unique_ptr<SceneObject>> roots = std::move(scene.roots_);
    scene.roots_.clear();
    for (auto& r : roots) {
        // A root may already be dead, destroyed by a callback of an earlier one.
        if (r->IsAlive()) DestroyNow(*r);
    }
    // Detach could not find these roots in the scene's list, so DestroyObjectNow left their
    // ownership here. They are handed over for CollectGarbage to free.
    for (auto& r : roots) deadObjects_.push_back(std::move(r));
    // Roots added while the old ones were being destroyed go with the scene too.
    if (!scene.roots_.empty()) DestroyAllRoots(scene);
}

void Runtime::AttachRoots(Scene& scene, std::vector<std::unique_ptr<SceneObject>> roots) {
    Operation op(*this);
    std::vector<SceneObject*> attached;
    for (auto& r : roots) {
        // The plain pointer is taken before ownership moves into the scene. Awakening waits for a
        // second loop, so an OnCreate can already find the other roots.
        attached.push_back(r.get());
        Attach(std::move(r), scene, nullptr);
    }
    activeScene_ = &scene;  // objects spawned during creation belong to the scene being created
    for (SceneObject* r : attached) {
        if (r->IsAlive()) Awaken(*r);
    }
}

// --- objects ---------------------------------------------------------------------------------------

SceneObject& Runtime::CreateObject(std::string name, Placement* parent) {
    KV_ASSERT(!parent || !parent->Owner().IsTemplate(), "CreateObject under a template object");
    Operation op(*this);
    auto o = std::make_unique<SceneObject>(std::move(name));
    SceneObject& ref = *o;
    // A child joins its parent's scene, even when another scene is active.
    Attach(std::move(o), parent ? *parent->Owner().GetScene() : ActiveScene(), parent);
    return ref;
}

// Links only and makes no lifecycle calls; Awaken does that. The whole tree gets its scene first,
// and ownership moves last because root is still used until then.
void Runtime::Attach(std::unique_ptr<SceneObject> root, Scene& scene, Placement* parent) {
    auto setScene = [&](auto& self, SceneObject& o) -> void {
        o.scene_ = &scene;
        for (auto& c : o.children_) self(self, *c);
    };
    setScene(setScene, *root);
    detail::NoteLookups(*root);
    if (parent) {
        root->parent_ = &parent->Owner();
        root->placement_.ParentChanged();
        parent->Owner().children_.push_back(std::move(root));
    } else {
        root->parent_ = nullptr;
        root->placement_.ParentChanged();
        scene.roots_.push_back(std::move(root));
    }
}

std::unique_ptr<SceneObject> Runtime::Detach(SceneObject& o) {
    auto take = [&](std::vector<std::unique_ptr<SceneObject>>& list) -> std::unique_ptr<SceneObject> {
        // A linear search that yields null when the object is not in the list, as for roots
        // DestroyAllRoots has already taken out.
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() == &o) {
                auto p = std::move(*it);
                list.erase(it);
                return p;
            }
        }
        return nullptr;
    };
    std::unique_ptr<SceneObject> p;
    // Noted while the object is still linked to its parent and scene, so that kept lookup answers
    // are renewed.
    if (o.scene_) detail::NoteLookups(o);
    if (o.parent_) p = take(o.parent_->children_);
    else if (o.scene_) p = take(o.scene_->roots_);
    o.parent_ = nullptr;
    o.placement_.ParentChanged();
    return p;
}

void Runtime::Awaken(SceneObject& root) {
    Operation op(*this);
    std::vector<SceneObject*> order;
    CollectPreOrder(root, order);
    for (SceneObject* o : order) {
        if (!o->IsAlive()) continue;
        // By index, because an OnCreate may add components to this same object and move the
        // vector. One added that way has already been synced, and a second sync finds nothing to
        // do.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.sequence_ == 0) c.sequence_ = NextSequence();
            SyncComponent(c);
        }
    }
}

// Compares the wanted state with the recorded one and makes only the calls that close the gap, so
// repeated calls are harmless. A component on an inactive object gets no OnCreate until the object
// is first active.
void Runtime::SyncComponent(Component& c) {
    if (c.destroyed_) return;
    SceneObject& o = *c.owner_;
    if (!c.created_) {
        if (!o.ActiveInHierarchy()) return;
        // Set before the call, so that a sync re-entered from OnCreate does not create it twice.
        c.created_ = true;
        Component* cp = &c;
        Call(c, "OnCreate", [cp] { cp->OnCreate(); });
        if (c.destroyed_) return;
    }
    // Worked out after OnCreate, which may have disabled the component or switched off its object.
    bool want = c.enabled_ && o.ActiveInHierarchy() && !o.destroying_;
    if (want && !c.enabledState_) {
        c.enabledState_ = true;
        NotePassLive(c);
        // Switching on, off and on again before the start runs OnEnable twice but leaves one entry
        // in the start queue.
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.push_back(&c);
        }
        Component* cp = &c;
        Call(c, "OnEnable", [cp] { cp->OnEnable(); });
    } else if (!want && c.enabledState_) {
        c.enabledState_ = false;
        NotePassLive(c);
        Component* cp = &c;
        Call(c, "OnDisable", [cp] { cp->OnDisable(); });
    }
}

void Runtime::OnComponentAdded(Component& c) {
    Operation op(*this);
    if (c.sequence_ == 0) c.sequence_ = NextSequence();
    SyncComponent(c);
}

void Runtime::OnActiveChanged(SceneObject& o, bool wasActiveInHierarchy) {
    Operation op(*this);
    bool now = o.ActiveInHierarchy();
    // Switching a child under an inactive parent changes nothing in effect, so no calls follow.
    if (now == wasActiveInHierarchy) return;
    // Pools switch objects on and off all the time: a reused list keeps that off the heap.
    ScratchList scratch(*this);
    std::vector<SceneObject*>& order = scratch.list;
    CollectPreOrder(o, order);
    // A pooled object at scale is out of cache: ask for all its components at once, not one miss after
    // another (what the switch reads of one sits at its start).
    for (SceneObject* x : order) {
        for (const auto& c : x->components_) {
            // Asks for the first and last byte of the Component part, which may span cache lines.
            // A prefetch is only a hint.
            const char* at = reinterpret_cast<const char*>(c.get());
            __builtin_prefetch(at);
            __builtin_prefetch(at + sizeof(Component) - 1);
        }
    }
    for (SceneObject* x : order) {
        if (!x->IsAlive()) continue;
        // SyncComponent stops no routines, so they are stopped here, before OnDisable runs.
        if (!now) {
            for (const auto& c : x->components_) routines_.StopAllOf(*c);
        }
        for (size_t i = 0; i < x->components_.size(); ++i) SyncComponent(*x->components_[i]);
    }
}

void Runtime::Destroy(Object& object) {
    if (!object.IsAlive()) return;
    // A Ref is queued, not a pointer: if the object dies first, or was queued twice, the later
    // entry reads null in FlushDestroys and is skipped.
    destroyQueue_.push_back(Ref<Object>(&object));
}

void Runtime::FlushDestroys() {
    if (destroyQueue_.empty()) return;
    Operation op(*this);
    // Destroys requested by OnDisable or OnDestroy calls join this same flush.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        Object* o = destroyQueue_[i].Get();
        if (o) DestroyNow(*o);
    }
    destroyQueue_.clear();
}

void Runtime::DestroyNow(Object& object) {
    if (!object.IsAlive()) return;
    Operation op(*this);
    if (auto* so = dynamic_cast<SceneObject*>(&object)) DestroyObjectNow(*so);
    else if (auto* c = dynamic_cast<Component*>(&object)) DestroyComponentNow(*c);
    else object.EndLife();
}

void Runtime::DestroyObjectNow(SceneObject& root) {
    // Stops re-entry when a callback destroys the same object again while it is coming down.
    if (root.destroying_) return;
    std::vector<SceneObject*> order;
    CollectPostOrder(root, order);
    if (root.scene_) detail::NoteLookups(root);
    // The whole tree is marked before any call, so SyncComponent cannot switch one of its
    // components back on from a callback.
    for (SceneObject* o : order) o->destroying_ = true;
    for (SceneObject* o : order) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            routines_.StopAllOf(c);
            if (c.enabledState_) {
                // Cleared before the call, so that a nested sync or destroy does not run OnDisable
                // a second time.
                c.enabledState_ = false;
                NotePassLive(c);
                Component* cp = &c;
                Call(c, "OnDisable", [cp] { cp->OnDisable(); });
            }
        }
    }
    // A second walk, so every OnDisable in the tree comes before the first OnDestroy from this
    // loop. A component that a callback destroyed on its own in between is skipped.
    for (SceneObject* o : order) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.destroyed_) continue;
            // A component whose object was never active had no OnCreate, so it gets no OnDestroy
            // either.
            if (c.created_) {
                Component* cp = &c;
                Call(c, "OnDestroy", [cp] { cp->OnDestroy(); });
            }
            routines_.StopAllOf(c);  // OnDestroy may have started none, but be sure
            c.destroyed_ = true;
            NotePassLive(c);
            c.EndLife();
            deadComponents_.push_back(&c);
        }
        o->EndLife();
    }
    passesDirty_ = true;
    // Null when DestroyAllRoots has taken the root out of its scene; that function then keeps
    // ownership.
    if (auto owned = Detach(root)) deadObjects_.push_back(std::move(owned));
}

// The same order of calls as for a whole object, but the object lives on and still owns the
// component's memory until CollectGarbage erases it.
void Runtime::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    if (c.owner_ && c.owner_->scene_) detail::NoteLookups(c);
    routines_.StopAllOf(c);
    Component* cp = &c;
    if (c.enabledState_) {
        c.enabledState_ = false;
        NotePassLive(c);
        Call(c, "OnDisable", [cp] { cp->OnDisable(); });
    }
    if (c.created_) Call(c, "OnDestroy", [cp] { cp->OnDestroy(); });
    routines_.StopAllOf(c);
    c.destroyed_ = true;
    NotePassLive(c);
    c.EndLife();
    deadComponents_.push_back(&c);
    passesDirty_ = true;
}

void Runtime::CollectGarbage() {
    if (!passesDirty_ && deadObjects_.empty()) return;
    auto dead = [](Component* c) { return c->destroyed_; };
    // The flag is tested first: a slot with any pass set belongs to a component that is not
    // destroyed, so its memory need not be read.
    auto deadEntry = [this](const PassEntry& e) { return !passLive_[e.slot] && e.component->destroyed_; };
    // Stale entries leave the passes before anything is freed, since the test reads the component.
    // It must also precede the release of slots below, or a new component reusing a slot would
    // make an old entry look live.
    std::erase_if(updates_, deadEntry);
    std::erase_if(physicsSteps_, deadEntry);
    std::erase_if(lateUpdates_, deadEntry);
    std::erase_if(startQueue_, dead);
    // Components destroyed on their own are removed from their (still living) objects.
    for (Component* c : deadComponents_) {
        if (c->inPasses_) {
            c->inPasses_ = false;
            freePassSlots_.push_back(c->passSlot_);
        }
        SceneObject* o = c->owner_;
        // Only a living object needs its component erased, which frees it, so c must not be used
        // after that. Components of dead objects go with deadObjects_, cleared after this loop
        // because the loop reads their owners.
        if (o && o->IsAlive()) {
            std::erase_if(o->components_, [c](const auto& p) { return p.get() == c; });
            o->ComponentsChanged();
        }
    }
    deadComponents_.clear();
    deadObjects_.clear();
    passesDirty_ = false;
}

void Runtime::AddSubsystem(Subsystem& subsystem, int priority) {
    auto same = [&subsystem](const PrioritisedSubsystem& e) { return e.subsystem == &subsystem; };
    // Adding a subsystem twice does nothing, and the first priority stands.
    if (std::find_if(subsystems_.begin(), subsystems_.end(), same) != subsystems_.end()) return;
    // Finds the place after all entries of equal priority: adding 0 to 0, 0, 10 gives index 2,
    // which keeps the order of adding.
    auto at = std::upper_bound(subsystems_.begin(), subsystems_.end(), priority,
                               [](int p, const PrioritisedSubsystem& e) { return p < e.priority; });
    const auto index = static_cast<size_t>(at - subsystems_.begin());
    subsystems_.insert(at, {priority, &subsystem});
    // Inserted before the one running: the running one keeps its turn, and the new one waits a frame.
    if (subsystemCursor_ != kNoCursor && index <= subsystemCursor_) ++subsystemCursor_;
}

void Runtime::RemoveSubsystem(Subsystem& subsystem) {
    for (size_t i = 0; i < subsystems_.size(); ++i) {
        if (subsystems_[i].subsystem != &subsystem) continue;
        // With the cursor at 2, removing entry 2 sets it back to 1, and the loop's increment
        // returns to 2, now the next subsystem.
        subsystems_.erase(subsystems_.begin() + static_cast<std::ptrdiff_t>(i));
        // Removed at or before the one running: the loop's next step lands on the one after it (from 0,
        // the unsigned wrap and the loop's increment meet at 0).
        if (subsystemCursor_ != kNoCursor && i <= subsystemCursor_) --subsystemCursor_;
        return;
    }
}

}  // namespace kv
