#include "engine/core/runtime.h"

#include <algorithm>
#include <stdexcept>

namespace kv {
namespace {
Runtime* gCurrent = nullptr;
TimeState gDefaultTime;  // read by Time when no runtime exists

// Execution order of the type first, then creation order.
bool PassOrder(const Component* a, const Component* b) {
    int oa = a->Type().executionOrder, ob = b->Type().executionOrder;
    if (oa != ob) return oa < ob;
    return a->CreationSequence() < b->CreationSequence();
}

uint64_t NextSequence() {
    static uint64_t sequence = 0;
    return ++sequence;
}

void CollectPreOrder(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (size_t i = 0; i < o.ChildCount(); ++i) CollectPreOrder(o.Child(i), out);
}

void CollectPostOrder(SceneObject& o, std::vector<SceneObject*>& out) {
    for (size_t i = 0; i < o.ChildCount(); ++i) CollectPostOrder(o.Child(i), out);
    out.push_back(&o);
}
}  // namespace

// Memory of destroyed objects is freed only when no engine operation is on the stack, so that a
// lifecycle call may destroy anything without pulling memory from under the loops that called it.
class Runtime::Operation {
public:
    explicit Operation(Runtime& r) : r_(r) { ++r_.depth_; }
    ~Operation() {
        if (--r_.depth_ == 0 && !r_.inFrame_) r_.CollectGarbage();
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

private:
    Runtime& r_;
};

TimeState& Time::State() { return gCurrent ? gCurrent->GetTime() : gDefaultTime; }

Runtime::Runtime() : survivors_(std::make_unique<Scene>(*this, "SurvivesLoads", -1)) {
    if (!gCurrent) gCurrent = this;
}

Runtime::~Runtime() {
    Runtime* previous = gCurrent;
    gCurrent = this;  // OnQuit and OnDisable calls reach this runtime's services
    Shutdown();
    routines_.Clear();
    subsystems_.clear();
    while (!services_.empty()) services_.pop_back();  // in reverse order of making
    gCurrent = previous;
    if (gCurrent == this) gCurrent = nullptr;
}

Runtime& Runtime::Current() {
    if (!gCurrent) throw std::logic_error("no runtime exists");
    return *gCurrent;
}
Runtime* Runtime::CurrentOrNull() { return gCurrent; }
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

// --- frame -----------------------------------------------------------------------------------------

void Runtime::Frame(double realDt) {
    if (inFrame_) throw std::logic_error("Frame called from inside a frame");
    if (realDt < 0) realDt = 0;
    Runtime* previous = gCurrent;
    gCurrent = this;
    inFrame_ = true;
    TimeState& t = time_;
    ++t.frameCount;

    // 0. Clocks.
    t.unscaledDeltaTime = realDt;
    t.unscaledTime += realDt;
    double scaled = std::min(realDt, t.maximumDeltaTime) * std::max(0.0f, t.timeScale);
    t.deltaTime = scaled;
    t.time += scaled;
    t.physicsAccumulator += scaled;

    // 1. Input.
    ForEachSubsystem([](Subsystem& s) { s.SampleInput(); });

    // 2. Start pass.
    StartPass();

    // 3. Physics steps.
    int steps = 0;
    while (t.physicsAccumulator + 1e-9 >= t.fixedDeltaTime && t.fixedDeltaTime > 0) {
        if (steps == t.maxPhysicsStepsPerFrame) {
            t.physicsAccumulator = 0;  // too far behind: drop the rest rather than spiral
            break;
        }
        t.physicsAccumulator -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        PhysicsStep();
        ++steps;
    }
    if (t.physicsAccumulator < 0) t.physicsAccumulator = 0;

    // 4. Start pass again for what the physics steps enabled, then updates.
    StartPass();
    RunPass<kHookUpdate>(updates_);

    // 5. Routines: elapsed waits and next-frame waits.
    routines_.ResumeTimed(t);

    // 6. Tweens.
    ForEachSubsystem([&t](Subsystem& s) { s.AdvanceTweens(t.deltaTime, t.unscaledDeltaTime); });

    // 7. Late updates.
    RunPass<kHookLateUpdate>(lateUpdates_);

    // 8. Rendering, then end-of-frame routines.
    ForEachSubsystem([](Subsystem& s) { s.Render(); });
    routines_.ResumeEndOfFrame(t);

    // 9. Deferred destroys, then a pending scene activation.
    FlushDestroys();
    ForEachSubsystem([](Subsystem& s) { s.EndOfFrame(); });

    inFrame_ = false;
    if (depth_ == 0) CollectGarbage();
    gCurrent = previous ? previous : this;
}

void Runtime::PhysicsStep() {
    TimeState& t = time_;
    double frameDelta = t.deltaTime;
    t.deltaTime = t.fixedDeltaTime;
    t.inPhysicsStep = true;
    RunPass<kHookPhysicsStep>(physicsSteps_);
    ForEachSubsystem([](Subsystem& s) { s.AfterPhysicsStep(); });
    routines_.ResumePhysics(t);
    t.inPhysicsStep = false;
    t.deltaTime = frameDelta;
}

template <uint32_t Hook>
void Runtime::RunPass(std::vector<Component*>& list) {
    // New components join the lists only in the start pass, so the list does not change under us.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c->enabledState_ || c->destroyed_) continue;
        if constexpr (Hook == kHookUpdate) Call(*c, "OnUpdate", [c] { c->OnUpdate(); });
        else if constexpr (Hook == kHookPhysicsStep) Call(*c, "OnPhysicsStep", [c] { c->OnPhysicsStep(); });
        else Call(*c, "OnLateUpdate", [c] { c->OnLateUpdate(); });
    }
}

void Runtime::StartPass() {
    if (startQueue_.empty()) return;
    Operation op(*this);
    startScratch_.clear();
    startScratch_.swap(startQueue_);
    std::sort(startScratch_.begin(), startScratch_.end(), PassOrder);
    for (Component* c : startScratch_) c->startQueued_ = false;
    for (Component* c : startScratch_) {
        if (c->destroyed_ || c->started_) continue;
        if (!c->enabledState_) continue;  // queued again when it is next enabled
        c->started_ = true;
        AddToPasses(*c);
        if (c->Type().hooks & kHookStart) Call(*c, "OnStart", [c] { c->OnStart(); });
    }
    startScratch_.clear();
}

void Runtime::AddToPasses(Component& c) {
    if (c.inPasses_) return;
    c.inPasses_ = true;
    auto insert = [&c](std::vector<Component*>& list) {
        auto it = std::upper_bound(list.begin(), list.end(), &c, PassOrder);
        list.insert(it, &c);
    };
    uint32_t hooks = c.Type().hooks;
    if (hooks & kHookUpdate) insert(updates_);
    if (hooks & kHookPhysicsStep) insert(physicsSteps_);
    if (hooks & kHookLateUpdate) insert(lateUpdates_);
}

void Runtime::Shutdown() {
    Operation op(*this);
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
    destroyQueue_.clear();
}

// --- scenes ----------------------------------------------------------------------------------------

Scene& Runtime::CreateScene(std::string path, int buildIndex) {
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
    if (it == scenes_.end()) return;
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
        if (r->IsAlive()) DestroyNow(*r);
    }
    for (auto& r : roots) deadObjects_.push_back(std::move(r));
    // Roots added while the old ones were being destroyed go with the scene too.
    if (!scene.roots_.empty()) DestroyAllRoots(scene);
}

void Runtime::AttachRoots(Scene& scene, std::vector<std::unique_ptr<SceneObject>> roots) {
    Operation op(*this);
    std::vector<SceneObject*> attached;
    for (auto& r : roots) {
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
    if (parent && parent->Owner().IsTemplate()) throw std::logic_error("CreateObject under a template object");
    Operation op(*this);
    auto o = std::make_unique<SceneObject>(std::move(name));
    SceneObject& ref = *o;
    Attach(std::move(o), parent ? *parent->Owner().GetScene() : ActiveScene(), parent);
    return ref;
}

void Runtime::Attach(std::unique_ptr<SceneObject> root, Scene& scene, Placement* parent) {
    auto setScene = [&](auto& self, SceneObject& o) -> void {
        o.scene_ = &scene;
        for (auto& c : o.children_) self(self, *c);
    };
    setScene(setScene, *root);
    if (parent) {
        root->parent_ = &parent->Owner();
        parent->Owner().children_.push_back(std::move(root));
    } else {
        root->parent_ = nullptr;
        scene.roots_.push_back(std::move(root));
    }
}

std::unique_ptr<SceneObject> Runtime::Detach(SceneObject& o) {
    auto take = [&](std::vector<std::unique_ptr<SceneObject>>& list) -> std::unique_ptr<SceneObject> {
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
    if (o.parent_) p = take(o.parent_->children_);
    else if (o.scene_) p = take(o.scene_->roots_);
    o.parent_ = nullptr;
    return p;
}

std::unique_ptr<SceneObject> Runtime::CloneDetached(const SceneObject& original, CloneMap* mapOut) {
    CloneMap local;
    CloneMap& map = mapOut ? *mapOut : local;
    std::vector<std::pair<const SceneObject*, SceneObject*>> pairs;
    auto build = [&](auto& self, const SceneObject& from) -> std::unique_ptr<SceneObject> {
        auto to = std::make_unique<SceneObject>(from.name_);
        to->layer_ = from.layer_;
        to->activeSelf_ = from.activeSelf_;
        to->placement_.CopyLocal(from.placement_);
        map.Add(&from, to.get());
        for (const auto& c : from.components_) {
            if (c->destroyed_) continue;
            const ComponentType& type = c->Type();
            if (!type.create) {
                throw std::runtime_error(std::string("cannot copy component ") + type.name + " of '" + from.Path() +
                                         "': its type cannot be created");
            }
            std::unique_ptr<Component> copy(type.create());
            copy->owner_ = to.get();
            copy->enabled_ = c->enabled_;
            map.Add(c.get(), copy.get());
            to->components_.push_back(std::move(copy));
        }
        pairs.push_back({&from, to.get()});
        for (const auto& child : from.children_) {
            if (child->destroying_) continue;
            auto cc = self(self, *child);
            cc->parent_ = to.get();
            to->children_.push_back(std::move(cc));
        }
        return to;
    };
    auto root = build(build, original);
    // Fields only once every copy exists, so that references anywhere in the hierarchy can be remapped.
    for (auto& [from, to] : pairs) {
        size_t j = 0;
        for (const auto& c : from->components_) {
            if (c->destroyed_) continue;
            Component& dst = *to->components_[j++];
            c->Type().copyFields(dst, *c, map);
        }
    }
    return root;
}

void Runtime::AdoptDetached(SceneObject& parent, std::unique_ptr<SceneObject> child) {
    if (!parent.IsTemplate() || !child->IsTemplate()) throw std::logic_error("AdoptDetached on a scene object");
    child->parent_ = &parent;
    parent.children_.push_back(std::move(child));
}

SceneObject& Runtime::Spawn(const SceneObject& original) { return Spawn(original, nullptr, false); }

SceneObject& Runtime::Spawn(const SceneObject& original, Placement* parent, bool keepLocal) {
    if (parent && parent->Owner().IsTemplate()) throw std::logic_error("Spawn under a template object");
    Operation op(*this);
    auto copy = CloneDetached(original);
    SceneObject& ref = *copy;
    if (parent && !keepLocal) {
        // The original's world placement is kept: its values are world values when it is a root.
        Vec3 p = original.Place().Position();
        Quat q = original.Place().Rotation();
        Attach(std::move(copy), *parent->Owner().GetScene(), parent);
        ref.Place().SetPosition(p);
        ref.Place().SetRotation(q);
    } else {
        Attach(std::move(copy), parent ? *parent->Owner().GetScene() : ActiveScene(), parent);
    }
    Awaken(ref);
    return ref;
}

SceneObject& Runtime::Spawn(const SceneObject& original, Vec3 position, Quat rotation) {
    Operation op(*this);
    auto copy = CloneDetached(original);
    SceneObject& ref = *copy;
    copy->Place().SetLocalPosition(position);
    copy->Place().SetLocalRotation(rotation);
    Attach(std::move(copy), ActiveScene(), nullptr);
    Awaken(ref);
    return ref;
}

void Runtime::Awaken(SceneObject& root) {
    Operation op(*this);
    std::vector<SceneObject*> order;
    CollectPreOrder(root, order);
    for (SceneObject* o : order) {
        if (!o->IsAlive()) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.sequence_ == 0) c.sequence_ = NextSequence();
            SyncComponent(c);
        }
    }
}

void Runtime::SyncComponent(Component& c) {
    if (c.destroyed_) return;
    SceneObject& o = *c.owner_;
    if (!c.created_) {
        if (!o.ActiveInHierarchy()) return;
        c.created_ = true;
        Component* cp = &c;
        Call(c, "OnCreate", [cp] { cp->OnCreate(); });
        if (c.destroyed_) return;
    }
    bool want = c.enabled_ && o.ActiveInHierarchy() && !o.destroying_;
    if (want && !c.enabledState_) {
        c.enabledState_ = true;
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.push_back(&c);
        }
        Component* cp = &c;
        Call(c, "OnEnable", [cp] { cp->OnEnable(); });
    } else if (!want && c.enabledState_) {
        c.enabledState_ = false;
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
    if (now == wasActiveInHierarchy) return;
    // Pools switch objects on and off all the time: a reused list keeps that off the heap.
    ScratchList scratch(*this);
    std::vector<SceneObject*>& order = scratch.list;
    CollectPreOrder(o, order);
    for (SceneObject* x : order) {
        if (!x->IsAlive()) continue;
        if (!now) {
            for (const auto& c : x->components_) routines_.StopAllOf(*c);
        }
        for (size_t i = 0; i < x->components_.size(); ++i) SyncComponent(*x->components_[i]);
    }
}

void Runtime::Destroy(Object& object) {
    if (!object.IsAlive()) return;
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
    if (root.destroying_) return;
    std::vector<SceneObject*> order;
    CollectPostOrder(root, order);
    for (SceneObject* o : order) o->destroying_ = true;
    for (SceneObject* o : order) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            routines_.StopAllOf(c);
            if (c.enabledState_) {
                c.enabledState_ = false;
                Component* cp = &c;
                Call(c, "OnDisable", [cp] { cp->OnDisable(); });
            }
        }
    }
    for (SceneObject* o : order) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.destroyed_) continue;
            if (c.created_) {
                Component* cp = &c;
                Call(c, "OnDestroy", [cp] { cp->OnDestroy(); });
            }
            routines_.StopAllOf(c);  // OnDestroy may have started none, but be sure
            c.destroyed_ = true;
            c.EndLife();
            deadComponents_.push_back(&c);
        }
        o->EndLife();
    }
    passesDirty_ = true;
    if (auto owned = Detach(root)) deadObjects_.push_back(std::move(owned));
}

void Runtime::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    routines_.StopAllOf(c);
    Component* cp = &c;
    if (c.enabledState_) {
        c.enabledState_ = false;
        Call(c, "OnDisable", [cp] { cp->OnDisable(); });
    }
    if (c.created_) Call(c, "OnDestroy", [cp] { cp->OnDestroy(); });
    routines_.StopAllOf(c);
    c.destroyed_ = true;
    c.EndLife();
    deadComponents_.push_back(&c);
    passesDirty_ = true;
}

void Runtime::CollectGarbage() {
    if (!passesDirty_ && deadObjects_.empty()) return;
    auto dead = [](Component* c) { return c->destroyed_; };
    std::erase_if(updates_, dead);
    std::erase_if(physicsSteps_, dead);
    std::erase_if(lateUpdates_, dead);
    std::erase_if(startQueue_, dead);
    // Components destroyed on their own are removed from their (still living) objects.
    for (Component* c : deadComponents_) {
        SceneObject* o = c->owner_;
        if (o && o->IsAlive()) {
            std::erase_if(o->components_, [c](const auto& p) { return p.get() == c; });
        }
    }
    deadComponents_.clear();
    deadObjects_.clear();
    passesDirty_ = false;
}

void Runtime::AddSubsystem(Subsystem& subsystem) {
    if (std::find(subsystems_.begin(), subsystems_.end(), &subsystem) == subsystems_.end()) {
        subsystems_.push_back(&subsystem);
    }
}

void Runtime::RemoveSubsystem(Subsystem& subsystem) { std::erase(subsystems_, &subsystem); }

}  // namespace kv
