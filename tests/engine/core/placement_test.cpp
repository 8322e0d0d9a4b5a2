// Placements: world values through parents, re-parenting, and spawning with references remapped.

#include <array>
#include <functional>

#include <gtest/gtest.h>

#include "engine/math/same_bits.h"

#include "tests/support/test_world.h"

namespace kv::test {
namespace {

// Added to the template ahead of the recorder, so a typed spawn has to pick out the matching
// component and cannot just return the first one.
class Marker0 : public Component {
    KV_COMPONENT(Marker0)
};

TEST(Placement, WorldValuesComeThroughTheParentChain) {
    TestWorld w;
    SceneObject& ship = w.Create("Ship");
    ship.Place().SetPosition({10, 0, 5});
    ship.Place().SetRotation(Quat::Euler(0, 90, 0));  // heading +x
    SceneObject& cannon = ship.CreateChild("Cannon");
    // With the ship turned 90 degrees, local z 2 adds 2 to world x and local x -1.5 adds 1.5 to
    // world z: 10 + 2 = 12 and 5 + 1.5 = 6.5.
    cannon.Place().SetLocalPosition({-1.5f, 0, 2});
    // Local +z of the ship is world +x, local -x is world +z.
    EXPECT_EQ(cannon.Place().Position(), Vec3(12, 0, 6.5f));
    EXPECT_EQ(cannon.Place().Forward(), Vec3(1, 0, 0));
    EXPECT_EQ(cannon.Place().Right(), Vec3(0, 0, -1));
    // The inverse must lead back to exactly the local position set above.
    EXPECT_EQ(ship.Place().InverseTransformPoint({12, 0, 6.5f}), Vec3(-1.5f, 0, 2));
    cannon.Place().SetPosition({0, 0, 0});
    EXPECT_EQ(cannon.Place().Position(), Vec3(0, 0, 0));
    // The world offset from the ship is (-10, 0, -5). Local z is world x, so -10; local x is minus
    // world z, so 5.
    EXPECT_EQ(cannon.Place().LocalPosition(), Vec3(5, 0, -10));
}

TEST(Placement, ScaleAppliesToChildPositions) {
    TestWorld w;
    SceneObject& root = w.Create("Root");
    root.Place().SetLocalScale({2, 2, 2});
    SceneObject& child = root.CreateChild("Child");
    child.Place().SetLocalPosition({1, 0, 0});
    // The parent's scale stretches the child's offset, 1 * 2 = 2, and shows up in the child's
    // world scale although its own local scale was not set.
    EXPECT_EQ(child.Place().Position(), Vec3(2, 0, 0));
    EXPECT_EQ(child.Place().LossyScale(), Vec3(2, 2, 2));
}

TEST(Placement, SetParentKeepsWorldOrLocalValues) {
    TestWorld w;
    SceneObject& a = w.Create("A");
    a.Place().SetPosition({5, 0, 0});
    a.Place().SetRotation(Quat::Euler(0, 90, 0));
    SceneObject& b = w.Create("B");
    b.Place().SetPosition({5, 0, 3});

    // With true the world position stays and the local one is worked out anew: the offset (0, 0,
    // 3) from the turned A becomes local (-3, 0, 0).
    b.Place().SetParent(&a.Place(), true);
    EXPECT_EQ(b.Place().Position(), Vec3(5, 0, 3));
    EXPECT_EQ(b.Parent(), &a);
    // B left the scene's list of roots when it got a parent; the detach below puts it back.
    EXPECT_EQ(w.scene->RootCount(), 1u);

    // With false the local values stay. Without a parent they are also the world values, so B
    // jumps rather than staying at (5, 0, 3).
    b.Place().SetParent(nullptr, false);
    EXPECT_EQ(b.Place().Position(), b.Place().LocalPosition());
    EXPECT_EQ(w.scene->RootCount(), 2u);

    // Refused: under its own descendant.
    SceneObject& c = a.CreateChild("C");
    // Accepting this would close a loop, A under C under A, and a walk up the parents would not
    // end. The call leaves A as it was and logs an error.
    a.Place().SetParent(&c.Place());
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_TRUE(w.log.Contains(LogLevel::Error, {"descendant"}));
}

TEST(Placement, ReparentingUnderAnInactiveParentDisables) {
    TestWorld w;
    SceneObject& hidden = w.Create("Hidden");
    hidden.SetActive(false);
    SceneObject& o = w.Create("O");
    o.AddComponent<Recorder>().tag = "o";
    Recorder::journal.clear();
    // o's own active flag is untouched; it is disabled because activity depends on the parents
    // too, and this happens inside SetParent.
    o.Place().SetParent(&hidden.Place());
    EXPECT_EQ(Recorder::journal, (std::vector<std::string>{"o.OnDisable"}));
}

TEST(Placement, LookAtTurnsForwardToTheTarget) {
    TestWorld w;
    SceneObject& o = w.Create("Turret");
    o.Place().SetPosition({1, 0, 1});
    // From (1, 0, 1) to (1, 0, -4) the direction is (0, 0, -5), which normalises to (0, 0, -1): a
    // half turn with up left alone.
    o.Place().LookAt({1, 0, -4});
    EXPECT_EQ(o.Place().Forward(), Vec3(0, 0, -1));
    EXPECT_EQ(o.Place().Up(), Vec3(0, 1, 0));
}

TEST(Spawn, CopiesFieldsAndRemapsReferencesInsideTheCopy) {
    TestWorld w;
    auto outside = SceneObject::CreateDetached("SharedThing");
    auto tmpl = SceneObject::CreateDetached("Enemy");
    auto& brain = tmpl->AddComponent<Recorder>();
    brain.tag = "brain";
    brain.value = 3;
    auto& gun = tmpl->CreateChild("Gun");
    gun.Place().SetLocalPosition({0, 1, 2});
    gun.SetLayer(7);
    auto& gunRec = gun.AddComponent<Recorder>();
    gunRec.tag = "gun";
    // A disabled component on an active object, as opposed to an inactive object: its copy still
    // gets OnCreate, but no OnEnable.
    gunRec.SetEnabled(false);
    brain.other = Ref<Recorder>(gunRec);          // inside: remapped
    brain.otherObject = Ref<SceneObject>(*outside);  // outside: kept
    gunRec.otherObject = Ref<SceneObject>(tmpl.get());  // the root itself: remapped

    // The given position replaces the root's placement and the children keep their local ones: the
    // gun's (0, 1, 2) on top of (4, 0, 4) gives (4, 1, 6).
    SceneObject& copy = w.runtime.Spawn(*tmpl, Vec3{4, 0, 4}, Quat::Identity());
    auto* b = copy.GetComponent<Recorder>();
    auto* g = copy.Child(0).GetComponent<Recorder>();
    // ASSERT, since both pointers are dereferenced from here on.
    ASSERT_NE(b, nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(b->value, 3);
    EXPECT_EQ(b->other.Get(), g);
    EXPECT_EQ(b->otherObject.Get(), outside.get());
    EXPECT_EQ(g->otherObject.Get(), &copy);
    EXPECT_FALSE(g->Enabled());
    EXPECT_EQ(copy.Child(0).Layer(), 7);
    EXPECT_EQ(copy.Child(0).Place().Position(), Vec3(4, 1, 6));
    // The template is untouched and outside every scene.
    EXPECT_TRUE(tmpl->IsTemplate());
    // Remapping wrote to the copy alone; the template's reference still leads to its own gun.
    EXPECT_EQ(brain.other.Get(), &gunRec);
    EXPECT_EQ(Recorder::journal, (std::vector<std::string>{"brain.OnCreate", "brain.OnEnable", "gun.OnCreate"}));
}

TEST(Spawn, TypedSpawnUnderAParentKeepsTheLocalPlacement) {
    TestWorld w;
    auto tmpl = SceneObject::CreateDetached("Card");
    tmpl->Place().SetLocalPosition({0, 2, 0});
    tmpl->AddComponent<Marker0>();
    auto& rec = tmpl->AddComponent<Recorder>();
    rec.tag = "card";
    SceneObject& slot = w.Create("Slot");
    slot.Place().SetPosition({10, 0, 0});
    // Passing a component copies its whole object and returns the matching component of the copy.
    // With true the template's (0, 2, 0) is local to the slot, hence (10, 2, 0).
    Recorder& copy = w.runtime.Spawn(rec, &slot.Place(), true);
    EXPECT_EQ(copy.tag, "card");
    EXPECT_EQ(&copy.Owner().Place().Parent()->Owner(), &slot);
    EXPECT_EQ(copy.Place().Position(), Vec3(10, 2, 0));
    // With false the same values are taken as world values, so the slot's position does not shift
    // the copy.
    Recorder& world = w.runtime.Spawn(rec, &slot.Place(), false);
    EXPECT_EQ(world.Place().Position(), Vec3(0, 2, 0));
}

// World values kept between reads must be what a hierarchy read only after the change gives, bit for
// bit, whatever changed: a move keeps the rotations below derived, a turn or resize does not.
TEST(Placement, KeptWorldValuesAreThoseOfAFreshReadAfterEveryKindOfChange) {
    // One change, applied alike to a hierarchy that was read before it and to one that was not;
    // the text names the failing case.
    struct Case {
        const char* what;
        std::function<void(SceneObject& fleet, SceneObject& ship, SceneObject& cannon)> change;
    };
    const Case cases[] = {
        {"fleet moved", [](SceneObject& f, SceneObject&, SceneObject&) { f.Place().SetPosition({3, 1, -2}); }},
        {"fleet turned", [](SceneObject& f, SceneObject&, SceneObject&) { f.Place().SetRotation(Quat::Euler(10, 70, 0)); }},
        {"fleet scaled", [](SceneObject& f, SceneObject&, SceneObject&) { f.Place().SetLocalScale({2, 3, 0.5f}); }},
        {"ship moved then turned",
         [](SceneObject&, SceneObject& s, SceneObject& c) {
             // The read between the two steps makes the cannon's values current again, so the turn
             // has to mark them stale a second time.
             s.Place().SetLocalPosition({1, 0, 4});
             (void)c.Place().Position();
             s.Place().Rotate({0, 25, 0});
         }},
        {"cannon turned, its ship moved",
         [](SceneObject&, SceneObject& s, SceneObject& c) {
             // Here the cannon's rotation is read before the ship moves. The move may leave that
             // rotation kept, but not the cannon's position.
             c.Place().SetLocalEulerAngles({0, -40, 5});
             (void)c.Place().Rotation();
             s.Place().Translate({0.5f, 0, 0.25f});
         }},
        {"cannon put under the fleet", [](SceneObject& f, SceneObject&, SceneObject& c) { c.Place().SetParent(&f.Place(), true); }},
    };
    // Position, turn and uneven scale are combined on purpose, and both hierarchies use identical
    // numbers, so any difference must come from what was read when.
    auto build = [](TestWorld& w, const char* name) {
        SceneObject& fleet = w.Create(name);
        fleet.Place().SetPosition({5, 0, 1});
        fleet.Place().SetRotation(Quat::Euler(0, 30, 0));
        fleet.Place().SetLocalScale({1.5f, 1, 1.5f});
        SceneObject& ship = fleet.CreateChild("Ship");
        ship.Place().SetLocalPosition({2, 0, -1});
        ship.Place().SetLocalRotation(Quat::Euler(0, -60, 3));
        SceneObject& cannon = ship.CreateChild("Cannon");
        cannon.Place().SetLocalPosition({-1.5f, 0.2f, 0.5f});
        cannon.Place().SetLocalRotation(Quat::Euler(0, 90, 0));
        return std::array<SceneObject*, 3>{&fleet, &ship, &cannon};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so that no change carries over into the next.
        TestWorld w;
        const auto kept = build(w, "Kept");
        const auto fresh = build(w, "Fresh");
        // Reading beforehand makes the kept hierarchy hold derived values that the change must
        // then invalidate; the fresh one skips this step.
        for (SceneObject* o : kept) (void)o->Place().TransformPoint({}), (void)o->Place().InverseRotation();
        c.change(*kept[0], *kept[1], *kept[2]);
        c.change(*fresh[0], *fresh[1], *fresh[2]);
        // All three objects are compared, including those above the change, which ought to be
        // unaffected.
        for (size_t i = 0; i < kept.size(); ++i) {
            const Placement& k = kept[i]->Place();
            const Placement& f = fresh[i]->Place();
            EXPECT_TRUE(k.Position() == f.Position()) << i;
            EXPECT_TRUE(k.Rotation() == f.Rotation()) << i;
            EXPECT_TRUE(k.LossyScale() == f.LossyScale()) << i;
            EXPECT_TRUE(k.InverseRotation() == f.InverseRotation()) << i;
        }
    }
}

// A ship turning every frame over cannons nobody reads leaves them stale without walking down to them again;
// whichever of them is read in between, at any depth, is told of the ship's next change and follows it as a
// hierarchy built afresh would. The watchers' counts follow the rule: told when something it had derived
// goes stale (a turn staling positions and rotations, a move positions only).
TEST(Placement, ChildrenLeftStaleAreNotWalkedAgainYetEveryReadOneFollows) {
    struct Counter final : PlacementWatcher {
        int told = 0;
        void PlacementChanged() override { ++told; }
    };
    // Left and Right sit one level below the ship and Muzzle two, so staleness has to pass through
    // Right to reach it.
    auto build = [](TestWorld& w, const char* name) {
        SceneObject& ship = w.Create(name);
        SceneObject& left = ship.CreateChild("Left");
        left.Place().SetLocalPosition({-1.2f, 0.5f, 0});
        left.Place().SetLocalRotation(Quat::Euler(0, -90, 0));
        SceneObject& right = ship.CreateChild("Right");
        right.Place().SetLocalPosition({1.2f, 0.5f, 0});
        right.Place().SetLocalRotation(Quat::Euler(0, 90, 0));
        SceneObject& muzzle = right.CreateChild("Muzzle");
        muzzle.Place().SetLocalPosition({0, 0, 0.7f});
        return std::array<SceneObject*, 4>{&ship, &left, &right, &muzzle};
    };
    // Index of each object's parent in the array, with -1 ending the climb: the muzzle goes 3, 2,
    // 0.
    const std::array<int, 4> parent{-1, 0, 0, 2};
    std::array<Counter, 4> told;  // outlives the world, whose teardown still tells them
    TestWorld w;
    const auto kept = build(w, "Kept");
    for (size_t i = 0; i < kept.size(); ++i) kept[i]->Place().AddWatcher(told[i]);
    // A model of the expected state: which values of each object are currently derived, and how
    // often its watcher should have been told.
    std::array<bool, 4> posReady{}, rotReady{};
    std::array<int, 4> expected{};
    auto read = [&](size_t i) {  // both values: it and everything above it are then derived
        (void)kept[i]->Place().Position(), (void)kept[i]->Place().Rotation();
        // Deriving an object's values derives those above it, but not its siblings: read(3) marks
        // 3, 2 and 0 and leaves 1 stale.
        for (int k = static_cast<int>(i); k >= 0; k = parent[static_cast<size_t>(k)]) posReady[k] = rotReady[k] = true;
    };
    for (size_t i = 0; i < kept.size(); ++i) read(i);
    // So close that a comparison with a tolerance could take them for equal, yet each turn has to
    // count as a change.
    const Quat a = Quat::Euler(0, 40, 0), b = Quat::Euler(0, 40.00001f, 0);
    for (int f = 0; f < 60; ++f) {
        const bool move = f % 7 == 3;
        if (move) {
            kept[0]->Place().SetPosition({0.1f * static_cast<float>(f), 0, 0});
            // Counted before the flag is cleared. Rotations stay ready: a muzzle read in frame 16
            // is told by the move in 17 and again by the turn in 18.
            for (size_t i = 0; i < 4; ++i) expected[i] += posReady[i] ? 1 : 0, posReady[i] = false;
        } else {
            // Frames 2 and 4 both set b, with a move between them, and the model still expects a
            // call: setting an equal rotation counts as a change.
            kept[0]->Place().SetRotation(f % 2 ? a : b);
            // Turning the ship leaves its own position valid, so its rotation alone matters here;
            // the objects below lose both values.
            expected[0] += rotReady[0] ? 1 : 0;
            rotReady[0] = false;
            for (size_t i = 1; i < 4; ++i) {
                // One call per change, even when position and rotation go stale together.
                expected[i] += posReady[i] || rotReady[i] ? 1 : 0;
                posReady[i] = rotReady[i] = false;
            }
        }
        read(0);  // the ship is read every frame
        // The reads recur every 5 or 11 frames and the moves every 7, so they drift against each
        // other and different mixes of stale and ready values come up.
        if (f % 5 == 1) read(3);
        if (f % 5 == 3) read(1);
        if (f % 11 == 0) read(2);
        // ASSERT ends the test at the first mismatch, since a wrong count would carry into all
        // later frames.
        for (size_t i = 0; i < 4; ++i) ASSERT_EQ(told[i].told, expected[i]) << "frame " << f << " object " << i;
    }
    // Makes sure the muzzle really was told repeatedly, so the equal counts above are not just
    // zeros.
    EXPECT_GT(expected[3], 5);
    TestWorld fw;
    const auto fresh = build(fw, "Fresh");
    // The ship's final placement is the one thing carried over; the children's local values are
    // the same by construction.
    fresh[0]->Place().SetPosition(kept[0]->Place().Position());
    fresh[0]->Place().SetRotation(kept[0]->Place().Rotation());
    // Starts at 1 because the ship's values were just copied across and comparing them would prove
    // nothing.
    for (size_t i = 1; i < kept.size(); ++i) {
        EXPECT_TRUE(SameBits(kept[i]->Place().Position(), fresh[i]->Place().Position())) << i;
        EXPECT_TRUE(SameBits(kept[i]->Place().Rotation(), fresh[i]->Place().Rotation())) << i;
    }
}

// A watcher hears when the world values it read go stale, once until it reads them again, whatever above
// it changed; and of layer changes; and nothing once removed.
TEST(Placement, AWatcherIsToldOncePerStalenessOfWhatItRead) {
    struct Counter final : PlacementWatcher {
        int told = 0;
        void PlacementChanged() override { ++told; }
    };
    TestWorld w;
    SceneObject& fleet = w.Create("Fleet");
    SceneObject& ship = fleet.CreateChild("Ship");
    SceneObject& cannon = ship.CreateChild("Cannon");
    Counter counter;
    // The counter is declared after the world and so is destroyed before it; it must be removed
    // before the test ends, as teardown still tells watchers.
    cannon.Place().AddWatcher(counter);
    (void)cannon.Place().Position();
    // The cannon's position was read just before, so this first change is the one that is told.
    fleet.Place().SetPosition({1, 0, 0});
    ship.Place().SetRotation(Quat::Euler(0, 90, 0));  // stale already: not told again
    EXPECT_EQ(counter.told, 1);
    (void)fleet.Place().Position();  // a read of an ancestor alone does not re-arm it
    fleet.Place().SetLocalScale({2, 2, 2});
    EXPECT_EQ(counter.told, 1);
    // Ship and cannon have no offset of their own, so the fleet's scale changes nothing and its x
    // of 1 remains. This read also arms the watcher again.
    EXPECT_EQ(cannon.Place().Position(), Vec3(1, 0, 0));
    // Keeping the world values does not make this silent: a new parent counts as a change to what
    // was read.
    ship.Place().SetParent(nullptr, true);
    EXPECT_EQ(counter.told, 2);
    // Told although nothing was read since the last call: layer changes do not wait for a read, so
    // the count reaches 3.
    cannon.SetLayer(3);
    cannon.SetLayer(3);  // no change, nothing to tell
    EXPECT_EQ(counter.told, 3);
    cannon.Place().RemoveWatcher(counter);
    (void)cannon.Place().Position();
    // The position was read again after the removal, so a watcher still attached would be told
    // here and bring the count to 4.
    cannon.Place().SetLocalPosition({0, 0, 1});
    EXPECT_EQ(counter.told, 3);
}

}  // namespace
}  // namespace kv::test
