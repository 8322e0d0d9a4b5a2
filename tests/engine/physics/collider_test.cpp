// Colliders in the world: joining and leaving with their objects, following placements and edits,
// copies, and the end of the runtime.

#include <functional>
#include <string>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/math/same_bits.h"
#include "engine/physics/layers.h"
#include "tests/engine/physics/physics_fixture.h"

namespace kv::test {
namespace {

using Names_ = std::vector<std::string>;

class Mover : public Component {
    KV_COMPONENT(Mover)
public:
    Vec3 to{};
    // Writes the position in the update phase, after the frame's physics step has already run its
    // queries.
    void OnUpdate() override { Place().SetPosition(to); }
};

// Queries in the physics step (before the move) and in the update (after it).
class Prober : public Component {
    KV_COMPONENT(Prober)
public:
    // Puts this update after that of Mover, which sets no order of its own; without it inUpdate
    // could be read before the move.
    static constexpr int ExecutionOrder = 10;
    Vec3 at{};
    Names_ inStep, inUpdate;
    void OnPhysicsStep() override { inStep = Names(Physics::OverlapSphere(at, 0.5f)); }
    void OnUpdate() override { inUpdate = Names(Physics::OverlapSphere(at, 0.5f)); }
};

TEST(PhysicsCollider, AnObjectMovedInAnUpdateIsFoundThereLaterInTheSameFrame) {
    TestWorld w(0.02);  // one physics step per frame
    auto& ship = AddCollider<SphereCollider>(w, "Ship", {0, 0, 0});
    ship.Owner().AddComponent<Mover>().to = {50, 0, 0};
    auto& probe = w.Create("Probe").AddComponent<Prober>();
    probe.at = {50, 0, 0};
    w.Step();
    EXPECT_EQ(probe.inStep, Names_{});  // the step's query read the old place...
    EXPECT_EQ(probe.inUpdate, Names_{"Ship"});  // ...and the update's the new one
}

TEST(PhysicsCollider, ASpawnedCopyPlacedAfterSpawningIsFoundWhereItWasPlaced) {
    TestWorld w(0.02);
    auto tmpl = SceneObject::CreateDetached("Mine");
    tmpl->AddComponent<SphereCollider>();
    struct Dropper : Component {
        KV_COMPONENT(Dropper)
    public:
        // Borrowed: the test's tmpl owns the template and stays alive through the step.
        const SceneObject* mine = nullptr;
        Names_ before, after;
        void OnUpdate() override {
            // Besides showing the place empty, this query comes before the spawn in the same
            // update, so the copy must be found although the phase has already been queried and
            // SyncTransforms is not called.
            before = Names(Physics::OverlapSphere({20, 0, 0}, 1));
            Spawn(*mine).Place().SetPosition({20, 0, 0});
            after = Names(Physics::OverlapSphere({20, 0, 0}, 1));
        }
    };
    auto& dropper = w.Create("Dropper").AddComponent<Dropper>();
    dropper.mine = tmpl.get();
    w.Step();
    EXPECT_EQ(dropper.before, Names_{});
    EXPECT_EQ(dropper.after, Names_{"Mine"});
    EXPECT_TRUE(Physics::OverlapSphere({}, 1).empty()) << "the template itself is in no world";
}

TEST(PhysicsCollider, SyncTransformsShowsAMoveMadeAfterThisPhasesFirstQuery) {
    TestWorld w;
    struct Teleporter : Component {
        KV_COMPONENT(Teleporter)
    public:
        Names_ seen;
        void OnUpdate() override {
            // The result is dropped on purpose. The call uses up the phase's first query, so the
            // move below comes after it.
            Physics::OverlapSphere({}, 1);
            Place().SetPosition({30, 0, 0});
            // Has to stand between the move and the query that should see it.
            Physics::SyncTransforms();
            seen = Names(Physics::OverlapSphere({30, 0, 0}, 1));
        }
    };
    SceneObject& o = w.Create("Ship");
    o.AddComponent<SphereCollider>();
    auto& t = o.AddComponent<Teleporter>();
    w.Step();
    EXPECT_EQ(t.seen, Names_{"Ship"});
}

// The world reads again only the colliders whose placement (or an ancestor's) or layer told it of a change:
// each way of moving one in an update must show at the late update, and the old place must be empty.
TEST(PhysicsCollider, EveryWayOfMovingAColliderInAFrameIsSeenByTheNextPhase) {
    struct Case {
        const char* what;
        std::function<void(SceneObject& fleet, SceneObject& ship, SceneObject& dock)> move;
    };
    const Case cases[] = {
        {"its own object", [](SceneObject&, SceneObject& ship, SceneObject&) { ship.Place().SetPosition({40, 0, 0}); }},
        {"its parent", [](SceneObject& fleet, SceneObject&, SceneObject&) { fleet.Place().SetPosition({30, 0, 0}); }},
        {"its parent twice, read between",
         [](SceneObject& fleet, SceneObject& ship, SceneObject&) {
             fleet.Place().SetPosition({10, 0, 0});
             (void)ship.Place().Position();
             fleet.Place().SetPosition({30, 0, 0});
         }},
        {"its parent turned", [](SceneObject& fleet, SceneObject&, SceneObject&) {
             fleet.Place().SetRotation(Quat::Euler(0, 90, 0));  // the ship at local +x goes to world -z
             fleet.Place().SetPosition({40, 0, 10});
         }},
        {"its parent scaled", [](SceneObject& fleet, SceneObject&, SceneObject&) { fleet.Place().SetLocalScale({4, 1, 1}); }},
        {"put under another parent", [](SceneObject&, SceneObject& ship, SceneObject& dock) {
             ship.Place().SetParent(&dock.Place(), false);  // keeps its local place: dock + 10
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w(0.02);
        SceneObject& fleet = w.Create("Fleet");
        SceneObject& ship = fleet.CreateChild("Ship");
        ship.Place().SetLocalPosition({10, 0, 0});
        ship.AddComponent<SphereCollider>();
        SceneObject& dock = w.Create("Dock");
        dock.Place().SetPosition({30, 0, 0});
        Names_ before, after;
        auto& mover = w.Create("Mover").AddComponent<Recorder>();
        mover.onUpdate = [&](Recorder&) {
            before = Names(Physics::OverlapSphere({10, 0, 0}, 0.5f));  // this phase has read the old place
            c.move(fleet, ship, dock);
        };
        mover.onLateUpdate = [&](Recorder&) { after = Names(Physics::OverlapSphere({40, 0, 0}, 0.5f)); };
        w.Step();
        EXPECT_EQ(before, Names_{"Ship"});
        EXPECT_EQ(after, Names_{"Ship"});
        EXPECT_TRUE(Physics::OverlapSphere({10, 0, 0}, 0.5f).empty()) << "nothing left at the old place";
    }
}

// A layer change made in a frame moves the collider to its new layer's tree for the next query.
TEST(PhysicsCollider, ALayerChangedInAnUpdateIsFilteredByTheNewLayerInTheNextPhase) {
    TestWorld w(0.02);
    auto& ship = AddCollider<SphereCollider>(w, "Ship", {});
    const LayerBits enemy = LayerBits::Of(Layers::NameToLayer("Enemy"));
    Names_ asEnemy;
    auto& r = w.Create("Recruiter").AddComponent<Recorder>();
    r.onUpdate = [&](Recorder&) {
        (void)Physics::OverlapSphere({}, 1);
        ship.Owner().SetLayer(Layers::NameToLayer("Enemy"));
    };
    r.onLateUpdate = [&](Recorder&) { asEnemy = Names(Physics::OverlapSphere({}, 1, enemy)); };
    w.Step();
    EXPECT_EQ(asEnemy, Names_{"Ship"});
}

TEST(PhysicsCollider, LeavesTheWorldWhenItsObjectIsDeactivatedAndComesBackWithIt) {
    TestWorld w;
    SceneObject& pool = w.Create("Pool");
    // A child of Pool, so that it can be taken out of the world through its parent as well as
    // directly.
    SceneObject& ball = w.Create("Ball", &pool.Place());
    auto& collider = ball.AddComponent<SphereCollider>();
    auto found = [] { return Names(Physics::OverlapSphere({}, 1)); };
    ASSERT_EQ(found(), Names_{"Ball"});

    ball.SetActive(false);
    EXPECT_EQ(found(), Names_{});
    EXPECT_FALSE(collider.InWorld());
    // A whole frame must not bring the collider of an inactive object back.
    w.Step();
    EXPECT_EQ(found(), Names_{});
    ball.SetActive(true);
    EXPECT_EQ(found(), Names_{"Ball"});

    pool.SetActive(false);  // through a parent
    EXPECT_EQ(found(), Names_{});
    pool.SetActive(true);
    collider.SetEnabled(false);  // the component alone
    EXPECT_EQ(found(), Names_{});
    collider.SetEnabled(true);
    EXPECT_EQ(found(), Names_{"Ball"});

    // Destroys the component and not its object; the count then shows that nothing stayed
    // registered, which an empty query alone would not prove.
    DestroyNow(collider);
    EXPECT_EQ(found(), Names_{});
    EXPECT_EQ(w.runtime.GetService<PhysicsWorld>().ColliderCount(), 0u);
}

TEST(PhysicsCollider, EditsOfSizeScaleAndTriggerFlagAreSeenByTheNextQuery) {
    TestWorld w;
    auto& s = AddCollider<SphereCollider>(w, "S", {3, 0, 0});
    auto& b = AddCollider<BoxCollider>(w, "B", {-3, 0, 0});
    w.Step();
    EXPECT_EQ(Names(Physics::OverlapSphere({}, 1)), Names_{});
    s.SetRadius(2.5f);
    b.Owner().Place().SetLocalScale({5, 1, 1});  // half width 2.5 reaches x = -0.5
    EXPECT_EQ(Names(Physics::OverlapSphere({}, 1)), (Names_{"S", "B"}));
    b.SetSize({0.1f, 1, 1});
    s.SetTrigger(true);
    EXPECT_EQ(Names(Physics::OverlapSphere({}, 1, LayerBits::All(), QueryTriggers::Ignore)), Names_{});
    EXPECT_EQ(Names(Physics::OverlapSphere({}, 1)), Names_{"S"});
}

// Inside a frame an edit of the shape is seen from the next phase on, like a move; the trigger flag at once.
TEST(PhysicsCollider, ShapeEditsInAnUpdateAreSeenByTheNextPhaseTheTriggerFlagAtOnce) {
    TestWorld w(0.02);
    auto& ball = AddCollider<SphereCollider>(w, "Ball", {});
    auto& box = AddCollider<BoxCollider>(w, "Box", {0, 0, 20});
    Names_ sameFrame, solidOnly, nextPhase;
    auto& r = w.Create("Editor").AddComponent<Recorder>();
    r.onUpdate = [&](Recorder&) {
        (void)Physics::OverlapSphere({}, 1);
        ball.SetRadius(6);
        box.SetCenter({0, 0, -15});
        box.SetSize({2, 2, 2});
        box.SetTrigger(true);
        sameFrame = Names(Physics::OverlapSphere({0, 0, 5.5f}, 0.1f));
        solidOnly = Names(Physics::OverlapSphere({}, 1, LayerBits::All(), QueryTriggers::Ignore));
    };
    r.onLateUpdate = [&](Recorder&) { nextPhase = Names(Physics::OverlapSphere({0, 0, 5.5f}, 0.1f)); };
    w.Step();
    EXPECT_EQ(sameFrame, Names_{}) << "this phase's sync came before the edits";
    EXPECT_EQ(solidOnly, Names_{"Ball"});
    EXPECT_EQ(nextPhase, (Names_{"Ball", "Box"}));  // the ball reaches 6, the box lies at z 4..6
}

// A collider going back to where it was a sync ago (a ship whose turn swaps it between two rotations a float
// step apart every frame) is given what that sync made: through every kind of change in between it must be
// exactly where a collider placed there afresh is, as rays (hit distances and normals to the bit) and
// overlaps at the touching edge see it.
TEST(PhysicsCollider, AColliderSwappingBetweenTwoPlacesIsExactlyWhereAFreshOneWouldBe) {
    struct Place {
        Vec3 position;
        Quat rotation;
        Vec3 scale{1, 1, 1};
        Vec3 size{1, 0.5f, 3};
        const char* layer = "Default";
    };
    const Place a{{1, 0, 2}, Quat::Euler(0, 37, 0)};
    auto nudged = [](float v) { return std::nextafter(v, 2.0f); };
    Place turned = a, moved = a, scaled = a, resized = a, bad = a, relayered = a, relayeredTurned = a;
    turned.rotation.y = nudged(a.rotation.y);
    moved.position.x = nudged(a.position.x);
    scaled.scale = {1.5f, 1, 1};
    resized.size = {1, 0.5f, 3.5f};
    bad.position.x = NAN;
    relayered.layer = relayeredTurned.layer = "Enemy";
    relayeredTurned.rotation = turned.rotation;
    const Place steps[] = {a, turned, a, turned, a, moved, a, moved, scaled, a, scaled, a,
                           resized, turned, resized, turned, a, bad, a, turned, a, turned,
                           relayered, relayeredTurned, relayered, relayeredTurned};

    auto seen = [] {
        std::string out;
        for (int i = 0; i < 12; ++i) {
            const float t = static_cast<float>(i) * 0.5236f;
            const Vec3 from{1 + 6 * std::cos(t), 0.1f * static_cast<float>(i % 3), 2 + 6 * std::sin(t)};
            RaycastHit hit;
            if (Physics::Raycast(from, Vec3{1, 0, 2} - from + Vec3{0, 0, 0.3f * static_cast<float>(i % 4)}, 20,
                                 LayerBits::All(), hit)) {
                for (float f : {hit.distance, hit.normal.x, hit.normal.y, hit.normal.z, hit.point.x, hit.point.z}) {
                    out += std::to_string(BitsOf(f)) + " ";
                }
            }
            out += "| ";
        }
        for (float r : {0.0f, 0.4f, 1.0f}) {
            for (const Vec3 at : {Vec3{1.5f, 0, 2}, Vec3{1, 0, 3.5f}, Vec3{2.2f, 0, 3}, Vec3{-0.4f, 0, 0.8f}}) {
                for (const auto& name : Names(Physics::OverlapSphere(at, r, Layers::Mask({"Enemy"})))) out += name;
                out += Names(Physics::OverlapSphere(at, r)).empty() ? "." : "+";
            }
        }
        return out;
    };
    auto place = [](Collider& c, const Place& p) {
        Placement& where = c.Owner().Place();
        where.SetPosition(p.position);
        where.SetRotation(p.rotation);
        where.SetLocalScale(p.scale);
        static_cast<BoxCollider&>(c).SetSize(p.size);
        c.Owner().SetLayer(Layers::NameToLayer(p.layer));
    };

    std::vector<std::string> swapping;
    {
        TestWorld w;
        auto& hull = AddCollider<BoxCollider>(w, "Hull", {});
        for (const Place& p : steps) {
            place(hull, p);
            w.Step();
            swapping.push_back(seen());
        }
    }
    std::string lastGood;
    for (size_t i = 0; i < std::size(steps); ++i) {
        TestWorld fresh;
        auto& hull = AddCollider<BoxCollider>(fresh, "Hull", {});
        // A non-finite place keeps the last good one.
        place(hull, std::isfinite(steps[i].position.x) ? steps[i] : steps[i - 1]);
        fresh.Step();
        EXPECT_EQ(swapping[i], seen()) << "step " << i;
        EXPECT_NE(seen().find("+"), std::string::npos) << "step " << i << ": the overlaps must find it";
    }
}

// Steps smaller than the margin Bullet's tree grows its leaves by keep the box inside its leaf, larger ones
// move the leaf: at every step of a creep, out of the leaf and back, the ball is found just where it is.
TEST(PhysicsCollider, AColliderCreepingInStepsBelowTheTreesMarginIsFoundWhereItIsAtEveryStep) {
    TestWorld w;
    for (int i = 0; i < 40; ++i) AddCollider<SphereCollider>(w, "Still", {0, 0, 10.0f + 3 * static_cast<float>(i)});
    auto& ball = AddCollider<SphereCollider>(w, "Ball", {});
    float x = 0;
    for (int step = 0; step < 120; ++step) {
        x += step < 80 ? 0.004f : -0.03f;
        ball.Owner().Place().SetPosition({x, 0, 0});
        w.Step();
        // Radius 0.5: touching at x + 1 exactly, clear of it a little beyond.
        ASSERT_EQ(Names(Physics::OverlapSphere({x + 1, 0, 0}, 0.5f)), Names_{"Ball"}) << "step " << step;
        ASSERT_TRUE(Physics::OverlapSphere({x + 1.01f, 0, 0}, 0.5f).empty()) << "step " << step;
        ASSERT_TRUE(Physics::OverlapSphere({x - 1.01f, 0, 0}, 0.5f).empty()) << "step " << step;
    }
}

TEST(PhysicsCollider, ANonFinitePlacementIsReportedOnceAndHidesNothingElse) {
    TestWorld w;
    std::vector<SphereCollider*> ships;
    for (int i = 0; i < 50; ++i) ships.push_back(&AddCollider<SphereCollider>(w, "Ship", {i * 3.0f, 0, 0}));
    w.Step();
    ships[10]->Owner().Place().SetPosition({NAN, 0, 0});
    ships[20]->SetRadius(INFINITY);
    w.Step(3);
    for (int i : {0, 11, 19, 21, 49}) {
        EXPECT_EQ(Physics::OverlapSphere({i * 3.0f, 0, 0}, 0.1f).size(), 1u) << i;
    }
    EXPECT_EQ(w.log.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(w.log.Contains(LogLevel::Error, {"'Ship' (SphereCollider)", "non-finite"}));
}

TEST(PhysicsCollider, ACopyCarriesTheShapeFieldsOfItsTemplate) {
    TestWorld w;
    auto tmpl = SceneObject::CreateDetached("Crate");
    auto& box = tmpl->AddComponent<BoxCollider>();
    box.SetSize({4, 1, 1});
    box.SetCenter({0, 0, 2});
    box.SetTrigger(true);
    SceneObject& copy = Spawn(*tmpl, Vec3{10, 0, 0}, Quat::Identity());
    auto* c = copy.GetComponent<BoxCollider>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Size(), (Vec3{4, 1, 1}));
    EXPECT_EQ(c->Center(), (Vec3{0, 0, 2}));
    EXPECT_TRUE(c->IsTrigger());
    EXPECT_EQ(Names(Physics::OverlapSphere({11.9f, 0, 2}, 0.1f)), Names_{"Crate"});
    EXPECT_EQ(Names(Physics::OverlapSphere({10, 0, 0}, 0.4f)), Names_{});
}

TEST(PhysicsCollider, TheRuntimeEndsCleanlyWithCollidersAndBodiesInItsWorld) {
    LogCapture log;
    {
        Runtime runtime;
        runtime.MakeCurrent();
        runtime.CreateScene("S");
        SceneObject& o = runtime.CreateObject("Ship");
        o.AddComponent<SphereCollider>().SetTrigger(true);
        o.AddComponent<PhysicsBody>().isKinematic = false;
        runtime.CreateObject("Other").AddComponent<CapsuleCollider>();
        SceneObject& off = runtime.CreateObject("Off");
        off.AddComponent<BoxCollider>();
        off.SetActive(false);
        runtime.Frame(0.05);
        EXPECT_EQ(runtime.GetService<PhysicsWorld>().ColliderCount(), 2u);
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace kv::test
