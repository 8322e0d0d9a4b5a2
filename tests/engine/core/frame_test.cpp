// The frame order, execution order per type, physics steps, time scale and the failure policy.

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "tests/support/test_world.h"

namespace kv::test {
namespace {

using Lines = std::vector<std::string>;

// Steps a small test world frame by frame and checks which hooks of components and services run,
// in what order, and what happens when one throws. Recorder components write "tag.Hook" lines into
// one static journal; since all of them share it, a test clears it right before the frames it
// wants to compare. The number given to TestWorld is the length of a frame in seconds. Later tests
// cover references to destroyed targets and the lookups by type, including interfaces that aren't
// components.
Lines Journal() { return Recorder::journal; }

class Early : public Recorder {
    KV_COMPONENT(Early)
public:
    // Hides the default of 0 and ends up in the type's static description. Lower numbers run
    // first.
    static constexpr int ExecutionOrder = -100;
};

class Late : public Recorder {
    KV_COMPONENT(Late)
public:
    static constexpr int ExecutionOrder = 50;
};

class Thrower : public Component {
    KV_COMPONENT(Thrower)
public:
    void OnStart() override { throw std::runtime_error("bad data in start"); }
    void OnUpdate() override {
        // Counted before the throw, so updates tells how often the hook was called, not how often
        // it succeeded.
        ++updates;
        throw std::out_of_range("index 3 outside the list");
    }
    int updates = 0;
};

TEST(Frame, ExecutionOrderPerTypeOrdersStartAndUpdates) {
    TestWorld w(0.01);  // shorter than a physics step: no physics step in the first frame
    SceneObject& o = w.Create("O");
    // Added in the order late, plain, early, so that the journal can come out right only by
    // sorting on the type's order. Equal orders keep the order of adding, which puts plain1 before
    // plain2.
    o.AddComponent<Late>().tag = "late";
    o.AddComponent<Recorder>().tag = "plain1";
    o.AddComponent<Early>().tag = "early";
    w.Create("P").AddComponent<Recorder>().tag = "plain2";
    Recorder::journal.clear();
    w.Step();
    // Each hook runs through all components before the next hook begins: no update happens until
    // the last start is done.
    EXPECT_EQ(Journal(), (Lines{"early.OnStart", "plain1.OnStart", "plain2.OnStart", "late.OnStart", "early.OnUpdate",
                                "plain1.OnUpdate", "plain2.OnUpdate", "late.OnUpdate", "early.OnLateUpdate",
                                "plain1.OnLateUpdate", "plain2.OnLateUpdate", "late.OnLateUpdate"}));
}

TEST(Frame, TypesWithoutAnUpdateAreNotCalled) {
    // The hook bits name only what the type overrides. Thrower overrides OnUpdate but not
    // OnPhysicsStep, so its physics bit stays clear.
    EXPECT_EQ(Thrower::StaticType().hooks & kHookPhysicsStep, 0u);
    EXPECT_NE(Thrower::StaticType().hooks & kHookUpdate, 0u);
    EXPECT_EQ(Early::StaticType().executionOrder, -100);
    EXPECT_EQ(Recorder::StaticType().executionOrder, 0);
}

TEST(Frame, PhysicsStepsConsumeScaledTimeInFixedSteps) {
    struct Case {
        double frame;
        int frames;
        float scale;
        int expectedSteps;
    };
    // 60 frames of 1/60 s make 1 s, which is 50 steps of 0.02 s; half the scale leaves 0.5 s and
    // 25 steps. A frame of 0.25 s would need 12 steps but is cut to 8, so four of them give 32.
    const Case cases[] = {
        {1.0 / 60, 60, 1.0f, 50},  // one second at 0.02 s per step, no drift from the sums
        {1.0 / 60, 60, 0.5f, 25},
        {1.0 / 60, 60, 0.0f, 0},  // time stands still
        {0.25, 4, 1.0f, 32},      // a slow frame runs at most 8 steps
    };
    for (const auto& c : cases) {
        TestWorld w(c.frame);
        auto& r = w.Create("Body").AddComponent<Recorder>();
        int steps = 0;
        r.onPhysicsStep = [&](Recorder&) {
            ++steps;
            // Inside a physics step DeltaTime gives the fixed step, not the length of the frame.
            EXPECT_FLOAT_EQ(Time::DeltaTime(), Time::FixedDeltaTime());
        };
        Time::SetTimeScale(c.scale);
        w.Step(c.frames);
        EXPECT_EQ(steps, c.expectedSteps) << "frame " << c.frame << " scale " << c.scale;
        EXPECT_EQ(r.updates, c.frames);  // frames and their updates go on whatever the scale
    }
}

TEST(Frame, TimeScaleZeroFreezesGameTimeButNotRealTime) {
    TestWorld w(0.1);
    w.Step(5);
    Time::SetTimeScale(0);
    w.Step(5);
    // Only the first five frames of 0.1 s count for game time, while all ten count for unscaled
    // time.
    EXPECT_NEAR(Time::GameTime(), 0.5, 1e-9);
    EXPECT_NEAR(Time::UnscaledTime(), 1.0, 1e-9);
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    // A negative scale is clamped to zero, so game time can't run backwards.
    Time::SetTimeScale(-3);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
}

TEST(Frame, FailingComponentIsLoggedAndOthersGoOn) {
    TestWorld w;
    SceneObject& bad = w.Create("Broken Ship");
    auto& t = bad.AddComponent<Thrower>();
    auto& after = w.Create("Healthy").AddComponent<Recorder>();
    w.Step(3);
    EXPECT_EQ(t.updates, 3);
    EXPECT_EQ(after.updates, 3);
    EXPECT_TRUE(w.log.Contains(LogLevel::Error, {"OnStart", "'Broken Ship'", "Thrower", "bad data in start"}));
    EXPECT_TRUE(w.log.Contains(LogLevel::Error, {"OnUpdate", "'Broken Ship'", "index 3 outside the list"}));
    // One failed start and three failed updates. The start isn't tried again, and its failure
    // doesn't keep the updates from being called.
    EXPECT_EQ(w.log.Count(LogLevel::Error), 4u);
}

TEST(Frame, ComponentEnabledInAPhysicsStepStartsBeforeTheUpdates) {
    TestWorld w(0.02);
    SceneObject& sleeper = w.Create("Sleeper");
    // Deactivated before the component is added, so even OnCreate waits until the object is first
    // activated; the journal below shows it inside the second frame.
    sleeper.SetActive(false);
    sleeper.AddComponent<Recorder>().tag = "sleeper";
    auto& waker = w.Create("Waker").AddComponent<Recorder>();
    waker.tag = "waker";
    // Gets the waker's own start out of the way, so the journal of the next frame holds only what
    // the activation causes. At 0.02 s that frame contains exactly one physics step.
    w.Step();
    waker.onPhysicsStep = [&](Recorder&) { sleeper.SetActive(true); };
    Recorder::journal.clear();
    w.Step();
    // The sleeper was added first, so it comes first within the same execution order.
    EXPECT_EQ(Journal(), (Lines{"waker.OnPhysicsStep", "sleeper.OnCreate", "sleeper.OnEnable", "sleeper.OnStart",
                                "sleeper.OnUpdate", "waker.OnUpdate", "sleeper.OnLateUpdate", "waker.OnLateUpdate"}));
}

// Services that write their moments into one list; their priorities differ from the order they are made.
template <int Priority, char Name>
struct Writer : Subsystem {
    static constexpr int FramePriority = Priority;
    // Each instantiation of the template has its own copy of this pointer, so the test has to set
    // it for all four writers.
    static inline std::string* out = nullptr;
    explicit Writer(Runtime&) {}
    void BeginFrame() override { *out += std::string("B") + Name; }
    void AfterUpdate(double, double) override { *out += std::string("U") + Name; }
    void Render() override { *out += std::string("R") + Name; }
    void EndOfFrame() override { *out += std::string("E") + Name; }
};
using LateWriter = Writer<10, 'l'>;
using PlainWriter = Writer<0, 'p'>;
using OtherPlainWriter = Writer<0, 'q'>;
using EarlyWriter = Writer<-10, 'e'>;

// The passes skip switched-off and destroyed components by a flag kept beside the list, and the flags of
// collected components are handed to new ones: each call must still follow the component's own state.
TEST(Frame, PassesCallExactlyTheComponentsOnAtTheirTurnAsComponentsComeAndGo) {
    TestWorld w(0.01);
    auto add = [&](const std::string& tag) -> Recorder& {
        auto& r = w.Create(tag).AddComponent<Recorder>();
        r.tag = tag;
        return r;
    };
    auto updates = [] { return Recorder::Without({"OnLateUpdate", "OnStart", "OnEnable", "OnCreate", "OnDisable",
                                                  "OnDestroy", "OnPhysicsStep"}); };
    Recorder& a = add("a");
    Recorder& b = add("b");
    Recorder& c = add("c");
    Recorder& d = add("d");
    // a switches c off and destroys d before their turn in the same pass.
    a.onUpdate = [&](Recorder&) {
        if (a.updates == 2) {
            c.SetEnabled(false);
            w.runtime.DestroyNow(d.Owner());
        }
    };
    w.Step();
    Recorder::journal.clear();
    w.Step();
    EXPECT_EQ(updates(), (Lines{"a.OnUpdate", "b.OnUpdate"}));
    a.onUpdate = nullptr;

    // New components take the collected one's place in the flags; the switched-off one stays out until on.
    Recorder::journal.clear();
    Recorder& e = add("e");
    Recorder& f = add("f");
    b.Owner().SetActive(false);
    w.Step();
    EXPECT_EQ(updates(), (Lines{"a.OnUpdate", "e.OnUpdate", "f.OnUpdate"}));
    Recorder::journal.clear();
    c.SetEnabled(true);
    b.Owner().SetActive(true);
    w.runtime.DestroyNow(e);
    w.Step();
    EXPECT_EQ(updates(), (Lines{"a.OnUpdate", "b.OnUpdate", "c.OnUpdate", "f.OnUpdate"}));
    Recorder::journal.clear();
    Recorder& g = add("g");
    w.Step();
    EXPECT_EQ(updates(), (Lines{"a.OnUpdate", "b.OnUpdate", "c.OnUpdate", "f.OnUpdate", "g.OnUpdate"}));
    EXPECT_EQ(f.updates, 3);
    EXPECT_EQ(g.updates, 1);
}

// The passes look a few entries ahead (to ask for what the next calls read): what an update destroys or
// switches off right there is still skipped, and every other one called once, in order.
TEST(Frame, APassLookingAheadCallsExactlyTheOnesStillOnWhateverAnUpdateDestroysAhead) {
    TestWorld w(0.01);
    std::vector<Recorder*> all;
    for (int i = 0; i < 14; ++i) {
        auto& r = w.Create("r" + std::to_string(i)).AddComponent<Recorder>();
        r.tag = "r" + std::to_string(i);
        all.push_back(&r);
    }
    auto updates = [] { return Recorder::Without({"OnLateUpdate", "OnStart", "OnEnable", "OnCreate", "OnDisable",
                                                  "OnDestroy", "OnPhysicsStep"}); };
    w.Step();
    // r1 destroys the ones 4 and 8 entries on (their objects now), switches off the one 3 on; r9 destroys
    // the last one.
    all[1]->onUpdate = [&](Recorder&) {
        w.runtime.DestroyNow(all[5]->Owner());
        w.runtime.DestroyNow(all[9]->Owner());
        all[4]->Owner().SetActive(false);
    };
    all[10]->onUpdate = [&](Recorder&) { w.runtime.DestroyNow(all[13]->Owner()); };
    Recorder::journal.clear();
    w.Step();
    EXPECT_EQ(updates(), (Lines{"r0.OnUpdate", "r1.OnUpdate", "r2.OnUpdate", "r3.OnUpdate", "r6.OnUpdate",
                                "r7.OnUpdate", "r8.OnUpdate", "r10.OnUpdate", "r11.OnUpdate", "r12.OnUpdate"}));
}

// A component that has nothing to do sits out its passes while idle, whatever it is switched to meanwhile.
class Dozer : public Component {
    KV_COMPONENT(Dozer)
public:
    void OnUpdate() override { ++updates; }
    void OnLateUpdate() override { ++lateUpdates; }
    void OnPhysicsStep() override { ++steps; }
    void Doze(bool idle) { SetPassIdle(idle); }
    void Doze(uint32_t passes, bool idle) { SetPassIdle(passes, idle); }
    int updates = 0;
    int lateUpdates = 0;
    int steps = 0;
};

TEST(Frame, AnIdleComponentSitsOutItsPassesUntilItWakes) {
    TestWorld w(0.01);
    auto& d = w.Create("D").AddComponent<Dozer>();
    d.Doze(true);  // before its first frame: it still starts, then waits
    w.Step();
    EXPECT_EQ(d.updates, 0);
    d.Doze(false);
    w.Step();
    EXPECT_EQ(d.updates, 1);
    EXPECT_EQ(d.lateUpdates, 1);
    d.Doze(true);
    d.Owner().SetActive(false);
    d.Owner().SetActive(true);  // switching on does not wake it
    w.Step();
    EXPECT_EQ(d.updates, 1);
    d.Owner().SetActive(false);
    d.Doze(false);  // awake but off: still nothing
    w.Step();
    EXPECT_EQ(d.updates, 1);
    d.Owner().SetActive(true);
    w.Step();
    EXPECT_EQ(d.updates, 2);
    EXPECT_EQ(d.lateUpdates, 2);
}

// Each pass can be sat out on its own; the others go on, and waking one wakes that one only.
TEST(Frame, AComponentIdleInSomePassesTakesTheOthers) {
    TestWorld w(0.02);  // one physics step a frame
    auto& d = w.Create("D").AddComponent<Dozer>();
    struct Case {
        uint32_t idle;  // the passes set idle before the frame, after waking all
        int updates, steps, lateUpdates;
    };
    const Case cases[] = {
        {0, 1, 1, 1},
        {kHookPhysicsStep, 1, 0, 1},
        {kHookUpdate, 0, 1, 1},
        {kHookLateUpdate | kHookUpdate, 0, 1, 0},
        {kHookUpdate | kHookPhysicsStep | kHookLateUpdate, 0, 0, 0},
    };
    for (const Case& c : cases) {
        d.Doze(false);
        d.Doze(c.idle, true);
        d.updates = d.steps = d.lateUpdates = 0;
        w.Step();
        EXPECT_EQ(d.updates, c.updates) << c.idle;
        EXPECT_EQ(d.steps, c.steps) << c.idle;
        EXPECT_EQ(d.lateUpdates, c.lateUpdates) << c.idle;
    }
    // Waking the physics step alone leaves the other two asleep; all three asleep, then off and on again.
    d.Doze(true);
    d.Doze(kHookPhysicsStep, false);
    d.updates = d.steps = d.lateUpdates = 0;
    d.Owner().SetActive(false);
    d.Owner().SetActive(true);
    w.Step();
    EXPECT_EQ(d.updates, 0);
    EXPECT_EQ(d.steps, 1);
    EXPECT_EQ(d.lateUpdates, 0);
}

TEST(Frame, ServicesRunInEachMomentByPriorityThenInTheOrderMade) {
    std::string out;
    LateWriter::out = PlainWriter::out = OtherPlainWriter::out = EarlyWriter::out = &out;
    TestWorld w;
    w.runtime.GetService<LateWriter>();
    w.runtime.GetService<PlainWriter>();
    w.runtime.GetService<EarlyWriter>();
    w.runtime.GetService<OtherPlainWriter>();
    w.Step();
    // Within each moment the order is e (-10), then p and q (both 0, p made first), then l (10),
    // although l was made first of all. All services finish one moment before the next one begins.
    EXPECT_EQ(out, "BeBpBqBlUeUpUqUlReRpRqRlEeEpEqEl");
}

// Misuse of the engine is a contract: the message names it and where it was checked, and inside a
// component's call the runtime logs it with the component and the game goes on.
TEST(Contracts, MisuseIsNamedAndAComponentBreakingOneIsLoggedLikeAnyFailure) {
    TestWorld w;
    // Returns the violation's text, or a fixed sentence when nothing was thrown, which then fails
    // the searches below and shows up in their output.
    auto message = [](auto&& misuse) -> std::string {
        try {
            misuse();
        } catch (const ContractViolation& e) {
            return e.what();
        }
        return "no contract broken";
    };
    Ref<Recorder> empty;
    const std::string deref = message([&] { (void)empty->tag; });
    EXPECT_NE(deref.find("an empty reference dereferenced"), std::string::npos) << deref;
    EXPECT_NE(deref.find("engine/core/object.h:"), std::string::npos) << deref;

    struct Nester : Component {
        KV_COMPONENT(Nester)
    public:
        // Starts a frame while one is running. The violation leaves through this hook, so the
        // runtime logs it against this component and the healthy one still gets both its updates.
        void OnUpdate() override { Owner().GetRuntime()->Frame(0.01); }
    };
    w.Create("Nesting Ship").AddComponent<Nester>();
    auto& after = w.Create("Healthy").AddComponent<Recorder>();
    w.Step(2);
    EXPECT_EQ(after.updates, 2);
    EXPECT_TRUE(w.log.Contains(LogLevel::Error, {"OnUpdate", "'Nesting Ship'", "Frame called from inside a frame",
                                                 "engine/core/runtime_frame.cpp:"}));
}

TEST(Refs, EmptyOnceTheTargetIsDestroyed) {
    TestWorld w;
    SceneObject& o = w.Create("Target");
    auto& r = o.AddComponent<Recorder>();
    Ref<Recorder> ref(r);
    Ref<Component> base = ref;  // converts to a base
    Ref<SceneObject> objRef(o);
    Ref<Recorder> copy = ref;
    EXPECT_TRUE(ref);
    EXPECT_EQ(base.Get(), &r);
    EXPECT_TRUE(ref == copy);
    w.runtime.Destroy(o);
    EXPECT_TRUE(ref);  // still alive until the end of the frame
    w.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(base);
    EXPECT_FALSE(objRef);
    EXPECT_EQ(copy.Get(), nullptr);
    // A reference whose target is gone compares equal to one that was never set.
    EXPECT_TRUE(ref == Ref<Recorder>());
}

TEST(Refs, DestroyingOneComponentLeavesItsObject) {
    TestWorld w;
    SceneObject& o = w.Create("Ship");
    auto& a = o.AddComponent<Recorder>();
    a.tag = "a";
    auto& b = o.AddComponent<Recorder>();
    b.tag = "b";
    Ref<Recorder> aRef(a);
    w.Step();
    Recorder::journal.clear();
    // Unlike Destroy, this takes effect at once: the hooks have run and the reference is empty
    // before another frame is stepped.
    w.runtime.DestroyNow(a);
    EXPECT_EQ(Journal(), (Lines{"a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(aRef);
    EXPECT_EQ(o.GetComponent<Recorder>(), &b);
    w.Step();
    EXPECT_EQ(o.Components().size(), 1u);
    // One update in each of the two frames: taking a out of the object neither skips nor repeats
    // its neighbour.
    EXPECT_EQ(b.updates, 2);
}

TEST(Lookups, FindFirstSkipsInactiveObjectsAndFollowsHierarchyOrder) {
    TestWorld w;
    SceneObject& hidden = w.Create("Hidden");
    hidden.AddComponent<Recorder>().tag = "hidden";
    hidden.SetActive(false);
    SceneObject& parent = w.Create("Parent");
    parent.CreateChild("Child").AddComponent<Recorder>().tag = "child";
    w.Create("Later").AddComponent<Recorder>().tag = "later";
    EXPECT_EQ(w.runtime.FindFirst<Recorder>()->tag, "child");
    // The child and the later one; the recorder on the inactive object isn't counted.
    EXPECT_EQ(w.runtime.FindAll<Recorder>().size(), 2u);
    EXPECT_EQ(parent.GetComponentsInChildren<Recorder>().size(), 1u);
    parent.Child(0).SetActive(false);
    EXPECT_TRUE(parent.GetComponentsInChildren<Recorder>().empty());
    // The argument asks for inactive objects as well.
    EXPECT_EQ(parent.GetComponentsInChildren<Recorder>(true).size(), 1u);
    EXPECT_EQ(w.runtime.FindFirst<Recorder>()->tag, "later");
}

// An interface as the game's IDamageable is one: a second base, so its pointer is not the component's.
struct Marked {
    virtual ~Marked() = default;
    int mark = 7;
};
class Plain : public Component {
    KV_COMPONENT(Plain)
};
class MarkedPlain : public Plain, public Marked {
    KV_COMPONENT(MarkedPlain)
};
class Other : public Component, public Marked {
    KV_COMPONENT(Other)
};

/// What the lookups must give, walked here independently: every T on an active object of the loaded scenes
/// in load order, then the survivors, each in hierarchy order.
template <class T>
std::vector<T*> Walked(Runtime& runtime) {
    std::vector<T*> out;
    std::vector<const Scene*> scenes;
    for (const auto& scene : runtime.Scenes()) scenes.push_back(scene.get());
    scenes.push_back(&runtime.SurvivorScene());
    for (const Scene* scene : scenes) {
        for (size_t i = 0; i < scene->RootCount(); ++i) {
            for (T* t : scene->Root(i).template GetComponentsInChildren<T>()) out.push_back(t);
        }
    }
    return out;
}

TEST(Lookups, TypeLookupsAndFindAllOfAgreeWithTheCastsTheyStandFor) {
    TestWorld w;
    SceneObject& a = w.Create("A");
    a.AddComponent<Plain>();
    a.AddComponent<MarkedPlain>();
    SceneObject& b = w.Create("B");
    b.AddComponent<Other>();
    b.CreateChild("C").AddComponent<MarkedPlain>();
    SceneObject& hidden = w.Create("Hidden");
    hidden.AddComponent<Other>();
    hidden.SetActive(false);
    // Asked twice: the second answers come from what the first remembered.
    for (int round = 0; round < 2; ++round) {
        std::vector<Plain*> plains;
        std::vector<Marked*> marked;
        std::vector<Other*> others;
        w.runtime.FindAllOf(plains, marked, others);
        EXPECT_EQ(plains, Walked<Plain>(w.runtime));
        EXPECT_EQ(marked, Walked<Marked>(w.runtime));
        EXPECT_EQ(others, Walked<Other>(w.runtime));
        EXPECT_EQ(w.runtime.FindAll<Marked>(), marked);
        ASSERT_EQ(plains.size(), 3u);  // a derived type counts as its base
        ASSERT_EQ(marked.size(), 3u);
        for (Marked* m : marked) EXPECT_EQ(m->mark, 7);  // each pointer lands on its Marked part
        EXPECT_EQ(marked[1], dynamic_cast<Marked*>(b.GetComponent<Other>()));
        EXPECT_EQ(a.GetComponent<Marked>(), dynamic_cast<Marked*>(a.GetComponent<MarkedPlain>()));
        EXPECT_EQ(b.GetComponent<Plain>(), nullptr);
        EXPECT_EQ(others.size(), 1u);  // not the one on the inactive object
    }
}

// Lookups keep their answers between frames; every kind of change to the objects must show in the next one,
// exactly as a fresh walk sees it, and switching on a pooled object of another type must not hide any.
TEST(Lookups, FindAllOfSeesEveryChangeToTheObjects) {
    TestWorld w;
    SceneObject& a = w.Create("A");
    a.AddComponent<Plain>();
    SceneObject& b = w.Create("B");
    b.AddComponent<Other>();
    SceneObject& c = b.CreateChild("C");
    c.AddComponent<MarkedPlain>();
    SceneObject* spawned = nullptr;
    std::vector<Plain*> plains;
    std::vector<Marked*> marked;
    std::vector<Other*> others;
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"a component added", [&] { a.AddComponent<Other>(); }},
        {"an object deactivated", [&] { b.SetActive(false); }},
        {"and activated again", [&] { b.SetActive(true); }},
        {"a child moved to another parent", [&] { c.Place().SetParent(&a.Place()); }},
        {"an object made", [&] { w.Create("D").AddComponent<MarkedPlain>(); }},
        {"a copy spawned", [&] { spawned = &w.runtime.Spawn(a); }},
        {"a component destroyed", [&] { w.runtime.DestroyNow(*a.GetComponent<Other>()); }},
        {"an object destroyed", [&] { w.runtime.DestroyNow(*spawned); }},
        {"a deferred destroy carried out", [&] {
             w.runtime.Destroy(b);
             w.Step();
         }},
        {"an object of another type switched on and off", [&] {
             SceneObject& pooled = w.Create("Pooled");
             pooled.AddComponent<Recorder>();
             w.runtime.FindAllOf(plains, marked, others);
             pooled.SetActive(false);
             pooled.SetActive(true);
         }},
        {"a scene unloaded", [&] {
             Scene& other = w.runtime.CreateScene("Other");
             w.runtime.SetActiveScene(other);
             w.Create("E").AddComponent<Plain>();
             w.runtime.UnloadScene(other);
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        w.runtime.FindAllOf(plains, marked, others);
        EXPECT_EQ(plains, Walked<Plain>(w.runtime));
        EXPECT_EQ(marked, Walked<Marked>(w.runtime));
        EXPECT_EQ(others, Walked<Other>(w.runtime));
        EXPECT_EQ(w.runtime.FindAll<Other>(), others);
        EXPECT_EQ(w.runtime.FindFirst<Marked>(), marked.empty() ? nullptr : marked.front());
    }
}

// An object keeps the lookups its components match, so that switching one that none of them concerns reads
// no component: after every change of its components, switching it off and on must show in the lookups.
TEST(Lookups, SwitchingAnObjectIsHeardWhateverComponentsItGainedOrLost) {
    TestWorld w;
    SceneObject& pooled = w.Create("Pooled");
    pooled.AddComponent<Recorder>();
    SceneObject* copy = nullptr;
    std::vector<Plain*> plains;
    std::vector<Marked*> marked;
    std::vector<Other*> others;
    w.runtime.FindAllOf(plains, marked, others);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"none", [] {}},
        {"a watched component added", [&] { pooled.AddComponent<Plain>(); }},
        {"another one", [&] { pooled.AddComponent<MarkedPlain>(); }},
        {"a copy made", [&] { copy = &w.runtime.Spawn(pooled); }},
        {"one destroyed and collected", [&] {
             w.runtime.Destroy(*pooled.GetComponent<Plain>());
             w.Step();
         }},
        {"a child with one", [&] { pooled.CreateChild("Child").AddComponent<Other>(); }},
        {"the copy's destroyed", [&] { w.runtime.DestroyNow(*copy->GetComponent<MarkedPlain>()); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        for (SceneObject* o : {&pooled, copy}) {
            if (!o) continue;
            for (const bool on : {false, true}) {
                o->SetActive(on);
                w.runtime.FindAllOf(plains, marked, others);
                EXPECT_EQ(plains, Walked<Plain>(w.runtime));
                EXPECT_EQ(marked, Walked<Marked>(w.runtime));
                EXPECT_EQ(others, Walked<Other>(w.runtime));
            }
        }
    }
}

// A component works out once which lookups match its type; one asked for the first time after the component
// had been switched on and off must still hear of its next switch.
TEST(Lookups, ALookupFirstAskedLateHearsOfComponentsSwitchedBefore) {
    class LateKind : public Component {
        KV_COMPONENT(LateKind)
    };
    TestWorld w;
    SceneObject& pooled = w.Create("Pooled");
    auto& late = pooled.AddComponent<LateKind>();
    (void)w.runtime.FindAll<Plain>();  // a lookup made before, so that the component works some out
    pooled.SetActive(false);  // notes the lookups made so far, not the one below
    pooled.SetActive(true);
    EXPECT_EQ(w.runtime.FindAll<LateKind>(), std::vector<LateKind*>{&late});
    pooled.SetActive(false);
    EXPECT_TRUE(w.runtime.FindAll<LateKind>().empty());
    pooled.SetActive(true);
    EXPECT_EQ(w.runtime.FindAll<LateKind>(), std::vector<LateKind*>{&late});
}

}  // namespace
}  // namespace kv::test
