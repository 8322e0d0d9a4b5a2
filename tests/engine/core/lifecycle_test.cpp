// Lifecycle order on spawn, deactivation, reactivation and destruction.

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace kv::test {
namespace {

using Lines = std::vector<std::string>;

// Leaves the physics-step entries out, so that whole-frame expectations list just the lifecycle,
// update and late-update calls.
Lines WithoutPhysics() { return Recorder::Without({"OnPhysicsStep"}); }

/// A template: Root(a, b) with a child Child(c), as it would come from a file.
std::unique_ptr<SceneObject> MakeShipTemplate() {
    // Two recorders on the root and one on the child let a journal show component order within an
    // object apart from parent-before-child order.
    auto root = SceneObject::CreateDetached("Root");
    root->AddComponent<Recorder>().tag = "a";
    root->AddComponent<Recorder>().tag = "b";
    auto& child = root->CreateChild("Child");
    child.AddComponent<Recorder>().tag = "c";
    return root;
}

TEST(Lifecycle, SpawnBuildsWholeThenCreatesAndEnablesInHierarchyOrder) {
    TestWorld w;
    auto tmpl = MakeShipTemplate();
    w.runtime.Spawn(*tmpl);
    // Each component gets OnCreate and OnEnable as a pair before the next one is touched: the
    // root's a and b first, then the child's c.
    EXPECT_EQ(Recorder::journal, (Lines{"a.OnCreate", "a.OnEnable", "b.OnCreate", "b.OnEnable", "c.OnCreate",
                                        "c.OnEnable"}));

    // The journal is static and keeps growing, so the spawn's six entries have to go before the
    // frame's entries can be compared from the front.
    Recorder::journal.clear();
    w.Step();
    // Start before the first physics step and update, in creation order.
    Lines firstFrame = Recorder::journal;
    // An ASSERT, because begin() + 3 below would run past the end of a shorter vector. Six is the
    // three OnStart calls plus at least three more.
    ASSERT_GE(firstFrame.size(), 6u);
    EXPECT_EQ((Lines{firstFrame.begin(), firstFrame.begin() + 3}), (Lines{"a.OnStart", "b.OnStart", "c.OnStart"}));
    w.Step();
    // The journal is not cleared between the two steps, so the count covers both frames; starting
    // again in the second would give 2.
    EXPECT_EQ(std::count(Recorder::journal.begin(), Recorder::journal.end(), "a.OnStart"), 1);
}

// Has no behaviour of its own; it sits on the second root as something for the first root's
// OnCreate to look up.
class Marker : public Component {
    KV_COMPONENT(Marker)
};

TEST(Lifecycle, CreationCallsFindObjectsNotCreatedYet) {
    TestWorld w;
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.push_back(SceneObject::CreateDetached("First"));
    auto& first = roots[0]->AddComponent<Recorder>();
    first.tag = "first";
    roots[0]->CreateChild("Late").AddComponent<Recorder>().tag = "late";
    roots.push_back(SceneObject::CreateDetached("Second"));
    roots[1]->AddComponent<Marker>();
    roots[1]->AddComponent<Recorder>().tag = "second";
    bool markerFound = false;
    // Zero and false are values the checks below reject, so the test also fails if the callback
    // does not run at all.
    size_t recordersBelow = 0;
    first.onCreate = [&](Recorder& self) {
        markerFound = FindFirst<Marker>() != nullptr;
        // Counts the owner's own recorder and the one on "Late", giving 2, although late.OnCreate
        // has not run yet at this point.
        recordersBelow = self.Owner().GetComponentsInChildren<Recorder>().size();
    };
    // Both roots go in with one call, which is what lets the first OnCreate find a Marker under
    // the second root.
    w.runtime.AttachRoots(*w.scene, std::move(roots));
    EXPECT_TRUE(markerFound);
    EXPECT_EQ(recordersBelow, 2u);
    EXPECT_EQ(Recorder::journal, (Lines{"first.OnCreate", "first.OnEnable", "late.OnCreate", "late.OnEnable",
                                        "second.OnCreate", "second.OnEnable"}));
}

TEST(Lifecycle, DeactivateReactivateAndInactiveAtSpawn) {
    TestWorld w;
    auto tmpl = MakeShipTemplate();
    tmpl->Child(0).SetActive(false);  // c is inactive at spawn
    SceneObject& ship = w.runtime.Spawn(*tmpl);
    // No c entry at all: on an inactive object even OnCreate waits until the object first becomes
    // active.
    EXPECT_EQ(Recorder::LifecycleOnly(), (Lines{"a.OnCreate", "a.OnEnable", "b.OnCreate", "b.OnEnable"}));
    w.Step();

    Recorder::journal.clear();
    ship.SetActive(false);
    // c was not enabled, so it gets no OnDisable when its parent goes inactive.
    EXPECT_EQ(Recorder::journal, (Lines{"a.OnDisable", "b.OnDisable"}));
    // The component's own enabled flag was not changed; the inactive owner alone makes this false.
    EXPECT_FALSE(ship.GetComponent<Recorder>()->IsActiveAndEnabled());

    Recorder::journal.clear();
    ship.SetActive(true);
    // Re-enabled, never created again; c stays inactive itself.
    EXPECT_EQ(Recorder::journal, (Lines{"a.OnEnable", "b.OnEnable"}));

    Recorder::journal.clear();
    ship.Child(0).SetActive(true);
    // The first activation runs the postponed OnCreate inside SetActive itself, without waiting
    // for a frame; OnStart comes with the next Step.
    EXPECT_EQ(Recorder::journal, (Lines{"c.OnCreate", "c.OnEnable"}));
    w.Step();
    EXPECT_EQ(Recorder::LifecycleOnly(), (Lines{"c.OnCreate", "c.OnEnable", "c.OnStart"}));
}

TEST(Lifecycle, DisablingOneComponentCallsOnlyItsOnDisable) {
    TestWorld w;
    SceneObject& o = w.Create("O");
    auto& a = o.AddComponent<Recorder>();
    a.tag = "a";
    auto& b = o.AddComponent<Recorder>();
    b.tag = "b";
    w.Step();
    // Drops the creation and first-frame entries, leaving just the effect of SetEnabled to
    // compare.
    Recorder::journal.clear();
    a.SetEnabled(false);
    EXPECT_EQ(Recorder::journal, (Lines{"a.OnDisable"}));
    w.Step();
    EXPECT_EQ(a.updates, 1);  // only the first frame
    // Frame one updates both and frame two updates b alone, hence 1 and 2. Once a is enabled
    // again, the third frame brings it to 2.
    EXPECT_EQ(b.updates, 2);
    a.SetEnabled(true);
    w.Step();
    EXPECT_EQ(a.updates, 2);
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameChildrenFirst) {
    TestWorld w;
    auto tmpl = MakeShipTemplate();
    SceneObject& ship = w.runtime.Spawn(*tmpl);
    // The plain references to the ship and its recorders dangle after the second Step, so the
    // checks go through Ref, which turns false when its target is destroyed.
    Ref<SceneObject> shipRef(ship);
    Ref<Recorder> childRec(ship.Child(0).GetComponent<Recorder>());
    w.Step();

    Recorder* a = ship.GetComponent<Recorder>();
    // Set after the first Step, so that frame passes normally and the destruction falls in the
    // middle of the second frame's update pass, before b and c are updated.
    a->onUpdate = [&](Recorder& self) { w.runtime.Destroy(self.Owner()); };
    Recorder::journal.clear();
    w.Step();
    // Destroyed during the update pass, it still gets its late update, then goes at the frame's end.
    EXPECT_EQ(WithoutPhysics(), (Lines{"a.OnUpdate", "b.OnUpdate", "c.OnUpdate", "a.OnLateUpdate",
                                        "b.OnLateUpdate", "c.OnLateUpdate", "c.OnDisable", "a.OnDisable",
                                        "b.OnDisable", "c.OnDestroy", "a.OnDestroy", "b.OnDestroy"}));
    EXPECT_FALSE(shipRef);
    EXPECT_FALSE(childRec);
    EXPECT_EQ(w.scene->RootCount(), 0u);
    Recorder::journal.clear();
    w.Step();
    EXPECT_TRUE(Recorder::journal.empty());
}

TEST(Lifecycle, DestroyTwiceAndDestroyNowDuringAFrameAreHarmless) {
    TestWorld w;
    SceneObject& victim = w.Create("Victim");
    auto& v = victim.AddComponent<Recorder>();
    v.tag = "v";
    SceneObject& killer = w.Create("Killer");
    auto& k = killer.AddComponent<Recorder>();
    k.tag = "k";
    Ref<Recorder> victimRef(v);
    w.Step();
    k.onUpdate = [&](Recorder&) {
        // The killer lives on and would run this again in a later frame, when the Ref is empty and
        // must not be dereferenced.
        if (victimRef) {
            // Two deferred requests are pending when DestroyNow removes the object. The end of the
            // frame must cope with them, which the single OnDestroy below confirms.
            w.runtime.Destroy(victimRef->Owner());
            w.runtime.Destroy(victimRef->Owner());
            w.runtime.DestroyNow(victimRef->Owner());  // at once: the victim gets no more calls
        }
    };
    Recorder::journal.clear();
    w.Step();
    EXPECT_FALSE(victimRef);
    EXPECT_EQ(std::count(Recorder::journal.begin(), Recorder::journal.end(), "v.OnDestroy"), 1);
    // Unlike a deferred Destroy, which still lets the late update run, DestroyNow cuts the victim
    // off within the frame.
    EXPECT_EQ(std::count(Recorder::journal.begin(), Recorder::journal.end(), "v.OnLateUpdate"), 0);
}

TEST(Lifecycle, SpawnDuringAFrameStartsBeforeItsFirstUpdate) {
    TestWorld w;
    auto tmpl = SceneObject::CreateDetached("Shot");
    tmpl->AddComponent<Recorder>().tag = "shot";
    SceneObject& gun = w.Create("Gun");
    auto& g = gun.AddComponent<Recorder>();
    g.tag = "gun";
    g.onUpdate = [&](Recorder&) {
        // The frame test limits this to one spawn, in the second Step; otherwise the third frame
        // would add another shot and disturb the journal checked there.
        if (w.runtime.GetTime().frameCount == 2) w.runtime.Spawn(*tmpl);
    };
    w.Step();
    Recorder::journal.clear();
    w.Step();
    // Spawned during the update: created and enabled at once, updated from the next frame, started first.
    EXPECT_EQ(WithoutPhysics(),
              (Lines{"gun.OnUpdate", "shot.OnCreate", "shot.OnEnable", "gun.OnLateUpdate"}));
    Recorder::journal.clear();
    w.Step();
    ASSERT_GE(Recorder::journal.size(), 2u);
    // OnStart comes ahead of everything else in the frame, including the older gun's update.
    EXPECT_EQ(Recorder::journal[0], "shot.OnStart");
    EXPECT_NE(std::find(Recorder::journal.begin(), Recorder::journal.end(), "shot.OnUpdate"),
              Recorder::journal.end());
}

TEST(Lifecycle, SpawnDuringCreationRunsInsideTheOuterCreation) {
    TestWorld w;
    auto pickup = SceneObject::CreateDetached("Pickup");
    pickup->AddComponent<Recorder>().tag = "pickup";
    auto spawner = SceneObject::CreateDetached("Spawner");
    spawner->AddComponent<Recorder>().tag = "spawner";
    spawner->AddComponent<Recorder>().tag = "after";
    spawner->GetComponent<Recorder>()->otherObject = Ref<SceneObject>(pickup.get());
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.push_back(std::move(spawner));
    // Fetched through roots because spawner was moved from. GetComponent gives the first recorder,
    // the one tagged "spawner", not "after".
    Recorder* rec = roots[0]->GetComponent<Recorder>();
    // The pickup becomes a child of the very object being created. It is still listed once, so the
    // outer creation does not run its callbacks a second time.
    rec->onCreate = [&](Recorder& self) { w.runtime.Spawn(*self.otherObject, &self.Place(), true); };
    w.runtime.AttachRoots(*w.scene, std::move(roots));
    // The reference to an outside template is kept as it is, and the nested spawn completes inside.
    EXPECT_EQ(Recorder::journal, (Lines{"spawner.OnCreate", "pickup.OnCreate", "pickup.OnEnable",
                                        "spawner.OnEnable", "after.OnCreate", "after.OnEnable"}));
}

TEST(Lifecycle, DeactivationDuringActivationSkipsLaterComponents) {
    TestWorld w;
    SceneObject& o = w.Create("O");
    // Deactivated before the components are added, so that tags and callbacks are in place when
    // their OnCreate finally runs.
    o.SetActive(false);
    auto& a = o.AddComponent<Recorder>();
    a.tag = "a";
    auto& b = o.AddComponent<Recorder>();
    b.tag = "b";
    EXPECT_TRUE(Recorder::journal.empty());  // added to an inactive object: nothing runs yet
    // Switches the owner off in the middle of its own activation. The walk then stops before b,
    // which gets neither OnCreate nor OnDisable.
    a.onEnable = [](Recorder& self) { self.Owner().SetActive(false); };
    o.SetActive(true);
    EXPECT_EQ(Recorder::journal, (Lines{"a.OnCreate", "a.OnEnable", "a.OnDisable"}));
    Recorder::journal.clear();
    // Left in place, the callback would switch the object off again and b would still not be
    // reached.
    a.onEnable = nullptr;
    o.SetActive(true);
    // a was created in the first attempt and is just enabled; b gets the OnCreate it missed.
    EXPECT_EQ(Recorder::journal, (Lines{"a.OnEnable", "b.OnCreate", "b.OnEnable"}));
}

TEST(Lifecycle, SurvivorsKeptWhenTheirSceneIsUnloaded) {
    TestWorld w;
    SceneObject& keeper = w.Create("Loader");
    keeper.AddComponent<Recorder>().tag = "keeper";
    auto& child = keeper.CreateChild("Bar");
    child.AddComponent<Recorder>().tag = "bar";
    child.MarkSurvivesLoads();  // marks the whole hierarchy from its root
    SceneObject& level = w.Create("Level");
    level.AddComponent<Recorder>().tag = "level";
    Ref<SceneObject> keeperRef(keeper);
    Recorder::journal.clear();
    w.runtime.UnloadScene(*w.scene);
    // The level is destroyed inside UnloadScene, with no Step needed, while neither keeper nor its
    // child gets a call.
    EXPECT_EQ(Recorder::journal, (Lines{"level.OnDisable", "level.OnDestroy"}));
    EXPECT_TRUE(keeperRef);
    EXPECT_TRUE(keeper.SurvivesLoads());
    // The level's recorder is gone, so whatever is found here belongs to the surviving hierarchy.
    EXPECT_NE(w.runtime.FindFirst<Recorder>(), nullptr);
}

TEST(Lifecycle, ShutdownCallsQuitThenTearsDown) {
    TestWorld w;
    SceneObject& o = w.Create("Save");
    o.AddComponent<Recorder>().tag = "save";
    Recorder::journal.clear();
    w.runtime.Shutdown();
    // OnQuit arrives while the component is still enabled, ahead of the usual disable and destroy
    // pair, and all three run inside Shutdown.
    EXPECT_EQ(Recorder::journal, (Lines{"save.OnQuit", "save.OnDisable", "save.OnDestroy"}));
}

}  // namespace
}  // namespace kv::test
