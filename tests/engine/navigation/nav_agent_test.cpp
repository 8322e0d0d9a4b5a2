// Agents: when a requested path appears, arriving, stopping and resuming, turning, keeping apart, and
// joining and leaving the crowd.

#include <cstring>

#include "tests/engine/navigation/nav_fixture.h"

namespace kv::test {
namespace {

// Every test starts with a 100 by 100 surface baked around a 10 by 10 box at the origin. Grown by
// the radius of 1.2, the box blocks x and z from -6.2 to 6.2, so routes through the middle must
// bend while those along z = -30 run straight. The box is added before BakeNow because the bake
// cuts out the obstacles it finds at that moment.
class NavAgentTest : public NavTest {
protected:
    NavAgentTest() {
        AddBox({0, 0, 0}, {10, 2, 10});
        AddSurface({100, 100}).BakeNow();
    }
};

// It stands still at the stopping distance (braking early enough at any speed), and remainingDistance
// reads what is left: ~0 when it sails all the way in.
TEST_F(NavAgentTest, ReachesTheDestinationAndStopsAtTheStoppingDistance) {
    struct Case {
        float stopping, speed, acceleration;
    };
    for (const Case& c : {Case{0, 6, 20}, Case{0, 1, 8}, Case{0.3f, 6, 8}, Case{2, 6, 20}, Case{2, 6, 8}}) {
        SCOPED_TRACE(::testing::Message() << "stopping " << c.stopping << " speed " << c.speed << " acceleration "
                                          << c.acceleration);
        NavAgent& ship = AddAgent({-30, 0, -30});
        ship.stoppingDistance = c.stopping;
        ship.speed = c.speed;
        ship.acceleration = c.acceleration;
        const Vec3 goal{30, 0, 25};  // the box is in the way
        ASSERT_TRUE(ship.SetDestination(goal));
        // One step gets the ship moving. The wait below checks its condition before stepping, so a
        // ship still at rest would end it at once.
        w.Step();
        EXPECT_TRUE(StepUntil([&] { return ship.velocity().Length() < 0.001f; }, 120));

        const float left = Flat(ship.Place().Position(), goal);
        EXPECT_LT(left, c.stopping + 0.02f);
        // At 6 units/s and 8 units/s2 braking takes 36 / 16 = 2.25 units, so for a stopping
        // distance of 2 the ship has to start slowing about 4.25 units from the goal.
        EXPECT_GT(left, c.stopping - 0.1f) << "braked in time";
        EXPECT_NEAR(ship.remainingDistance(), left, 0.02f);
        EXPECT_TRUE(ship.hasPath());
        // All cases share one goal, and a ship left parked there would keep the next one away from
        // it.
        DestroyNow(ship.Owner());
    }
}

TEST_F(NavAgentTest, RemainingDistanceFollowsThePathAroundTheObstacle) {
    NavAgent& ship = AddAgent({-20, 0, 0});
    EXPECT_EQ(ship.remainingDistance(), 0) << "no path yet";
    ship.SetDestination({20, 0, 0});
    w.Step();
    std::vector<Vec3> corners;
    // Planned from where the ship is after the step, since it already moves in the frame in which
    // its path appears.
    World().CalculatePath(ship.Place().Position(), {20, 0, 0}, corners);
    EXPECT_NEAR(ship.remainingDistance(), PathLength(corners), 0.3f);
    EXPECT_GT(ship.remainingDistance(), 40.5f) << "longer than the straight line through the box";

    float previous = ship.remainingDistance();
    for (int i = 0; i < 60; ++i) {
        w.Step();
        EXPECT_LE(ship.remainingDistance(), previous + 1e-3f);
        previous = ship.remainingDistance();
    }
    EXPECT_LT(previous, 40);
}

TEST_F(NavAgentTest, PathPendingFromTheRequestUntilTheNextFrame) {
    NavAgent& ship = AddAgent({-30, 0, -30});
    w.Step();
    ASSERT_TRUE(ship.SetDestination({30, 0, -30}));
    EXPECT_TRUE(ship.pathPending());
    EXPECT_FALSE(ship.hasPath());
    EXPECT_EQ(ship.remainingDistance(), 0) << "the old reading until the path is computed";

    w.Step();
    EXPECT_FALSE(ship.pathPending());
    EXPECT_TRUE(ship.hasPath());
    EXPECT_NEAR(ship.remainingDistance(), 60, 0.5f);
    EXPECT_GT(ship.velocity().Length(), 0) << "already under way";
}

// The enemies ask for paths in physics steps and skip while one is pending: a request made in a step
// is still pending in the frame's later steps and has a path by the next frame's first step.
class Requester : public Component {
    KV_COMPONENT(Requester)
public:
    // Set by the test before the first step, as OnPhysicsStep uses it without a check.
    NavAgent* agent = nullptr;
    std::vector<std::string> seen;
    // Asks for a path only in its first call, then in every call, that one included, records the
    // frame number and the state, such as "7 pending". Reading after the request lets the very
    // first entry show it as pending.
    void OnPhysicsStep() override {
        if (seen.empty()) agent->SetDestination({30, 0, -30});
        seen.push_back(std::to_string(Time::FrameCount()) + (agent->pathPending() ? " pending" : " ready"));
    }
};

TEST(NavAgentOrderTest, ARequestMadeInAPhysicsStepIsPendingUntilTheFrameUpdatesTheAgents) {
    TestWorld w(0.05);  // two or three physics steps per frame
    SceneObject& water = w.Create("Water");
    water.AddComponent<NavSurface>().size = {100, 100};
    water.GetComponent<NavSurface>()->BakeNow();
    SceneObject& ship = w.Create("Ship");
    ship.Place().SetPosition({-30, 0, -30});
    Requester& r = ship.AddComponent<Requester>();
    r.agent = &ship.AddComponent<NavAgent>();
    w.Step(3);
    // With at most three physics steps in a frame, five entries must span more than one frame, so
    // both "pending" and "ready" are put to the test.
    ASSERT_GE(r.seen.size(), 5u);
    // The text before the space is the frame of the request; entries from that frame must be
    // pending, and later ones ready.
    const std::string first = r.seen[0].substr(0, r.seen[0].find(' '));
    for (const std::string& s : r.seen) {
        const bool sameFrame = s.substr(0, s.find(' ')) == first;
        EXPECT_EQ(s.substr(s.find(' ') + 1), sameFrame ? "pending" : "ready") << s;
    }
}

TEST_F(NavAgentTest, StoppingBrakesAndKeepsThePathAndResumingSailsOn) {
    NavAgent& ship = AddAgent({-30, 0, -30});
    ship.SetDestination({30, 0, -30});
    w.StepSeconds(2);
    // The ship must be near its full 6 units/s, or the braking check would prove little.
    ASSERT_GT(ship.velocity().Length(), 5);

    ship.isStopped = true;
    w.StepSeconds(1);  // 6 units/s braking at 20 units/s2 takes 0.3 s
    EXPECT_LT(ship.velocity().Length(), 0.01f);
    // Taken once the ship is at rest, so the next two seconds measure drift and not braking.
    const Vec3 stoppedAt = ship.Place().Position();
    const float left = ship.remainingDistance();
    w.StepSeconds(2);
    EXPECT_LT(Flat(ship.Place().Position(), stoppedAt), 0.01f);
    EXPECT_TRUE(ship.hasPath());
    EXPECT_NEAR(ship.remainingDistance(), left, 0.01f);
    // Plenty of path is left, which shows that isStopped halted the ship and not its arrival.
    EXPECT_GT(left, 10);

    // No new SetDestination here: the ship has to sail on along the path it kept.
    ship.isStopped = false;
    EXPECT_TRUE(StepUntil([&] { return ship.remainingDistance() < 0.1f; }, 10));
    EXPECT_LT(Flat(ship.Place().Position(), {30, 0, -30}), 0.1f);
}

TEST_F(NavAgentTest, TurnsItsHeadingTowardItsVelocityAtTheAngularSpeed) {
    NavAgent& ship = AddAgent({-30, 0, -30});
    ship.angularSpeed = 90;
    ship.Place().SetEulerAngles({0, 0, 0});  // facing +z
    ship.SetDestination({30, 0, -30});      // sails toward +x: a turn of 90 degrees to the right
    // This step computes the path, so every turn measured below belongs to a ship under way.
    w.Step();
    for (int i = 0; i < 30; ++i) {
        const float before = ship.Place().EulerAngles().y;
        w.Step();
        // The difference is signed, so a turn to the left would come out negative and fail the
        // first check.
        const float turned = Mathf::DeltaAngle(before, ship.Place().EulerAngles().y);
        EXPECT_GE(turned, 0) << "turns right";
        EXPECT_LE(turned, 90 * w.frame + 1e-3) << "at most angularSpeed";
    }
    // A turn of 90 degrees at 90 degrees/s takes one second, so this wait covers what is left of
    // it.
    w.StepSeconds(1);
    EXPECT_NEAR(ship.Place().EulerAngles().y, 90, 0.5f);
    EXPECT_NEAR(ship.Place().Position().y, 0, 1e-5f);
}

TEST_F(NavAgentTest, WritesXAndZAndKeepsTheObjectsHeight) {
    // Starts 0.75 above the water with a destination at height 0, so a height taken from the mesh
    // or the goal would show.
    NavAgent& ship = AddAgent({-30, 0.75f, -30});
    ship.SetDestination({-20, 0, -30});
    w.StepSeconds(1);
    EXPECT_GT(ship.Place().Position().x, -29);
    EXPECT_FLOAT_EQ(ship.Place().Position().y, 0.75f);
}

TEST_F(NavAgentTest, TwoAgentsHeadingToOnePointKeepApart) {
    NavAgent& a = AddAgent({-30, 0, -25}, "A");
    NavAgent& b = AddAgent({-30, 0, -35}, "B");
    const Vec3 goal{20, 0, -30};
    a.SetDestination(goal);
    b.SetDestination(goal);
    float closest = 1e9f;
    for (int i = 0; i < 60 * 15; ++i) {
        w.Step();
        // The smallest gap over the whole trip is kept, because a brief overlap on the way would
        // not show at the end.
        closest = std::min(closest, Flat(a.Place().Position(), b.Place().Position()));
    }
    // Ships that just touch have their centres 2.4 apart. On the way they may squeeze to 2.04, but
    // at the end they must be 2.28 apart, and both within 2.9 of the goal that only one of them
    // can occupy.
    EXPECT_GT(closest, 2 * kRadius * 0.85f) << "they never overlap by much";
    EXPECT_GT(Flat(a.Place().Position(), b.Place().Position()), 2 * kRadius * 0.95f) << "side by side at the end";
    EXPECT_LT(std::max(Flat(a.Place().Position(), goal), Flat(b.Place().Position(), goal)), 2 * kRadius + 0.5f)
        << "both close to the point";
}

// Ships standing still without a path sit out the crowd's step; one sailing into them still pushes them
// aside, and a settled ship sent somewhere sails there.
TEST_F(NavAgentTest, SettledShipsSitOutTheCrowdUntilSomethingReachesThem) {
    NavAgent& left = AddAgent({-5, 0, 30}, "Left");
    NavAgent& middle = AddAgent({0, 0, 30}, "Middle");
    NavAgent& right = AddAgent({5, 0, 30}, "Right");
    w.StepSeconds(0.5);
    EXPECT_EQ(World().SettledCount(), 3u);
    const Vec3 was = middle.Place().Position();

    NavAgent& newcomer = AddAgent({1, 0, 30}, "Newcomer");  // on top of the middle ship
    w.StepSeconds(2);
    EXPECT_GT(Flat(middle.Place().Position(), was), 0.5f) << "the settled ship was pushed aside";
    EXPECT_GT(Flat(newcomer.Place().Position(), middle.Place().Position()), 2 * kRadius * 0.95f);
    EXPECT_EQ(World().SettledCount(), 4u) << "everyone still again";
    EXPECT_NEAR(Flat(left.Place().Position(), {-5, 0, 30}), 0, 1e-4f) << "too far away to be touched";

    right.SetDestination({20, 0, 30});
    w.StepSeconds(6);
    EXPECT_LT(Flat(right.Place().Position(), {20, 0, 30}), 0.5f);
}

// A harbour of sailing, stopping, arriving, resuming and pushed ships at uneven frame times, played with
// settling on or off; with `fleet`, also fifty ships at anchor in rows either side of z = 0, too far apart to
// wake each other, and a squadron of ten that sails onto the middle row's ships and back.
struct Track {
    float x, z, remaining;
    Quat rotation;
    bool operator==(const Track& o) const { return std::memcmp(this, &o, sizeof(Track)) == 0; }
};
struct Harbour {
    std::vector<std::vector<Track>> frames;
    size_t mostSettled = 0;
};
Harbour PlayHarbour(bool settling, bool fleet) {
    Layers::LoadDefaults();
    TestWorld w;
    {
        SceneObject& rock = w.Create("Rock");
        rock.SetLayer(Layers::NameToLayer("Obstacle"));
        rock.AddComponent<BoxCollider>().SetSize({10, 2, 10});
        SceneObject& water = w.Create("Water");
        NavSurface& surface = water.AddComponent<NavSurface>();
        surface.size = {100, 100};
        surface.agentRadius = 1.2f;
        surface.BakeNow();
    }
    NavigationWorld& nav = w.runtime.GetService<NavigationWorld>();
    nav.SetSettling(settling);
    std::vector<NavAgent*> ships;
    auto add = [&](Vec3 at, float stopping = 0) -> NavAgent& {
        NavAgent& a = w.Create("Ship").AddComponent<NavAgent>();
        a.Place().SetPosition(at);
        a.speed = 5;
        a.acceleration = 12;
        a.angularSpeed = 200;
        a.radius = 1.2f;
        a.stoppingDistance = stopping;
        ships.push_back(&a);
        return a;
    };
    NavAgent& patrol = add({-30, 0, -20});   // back and forth past the others
    NavAgent& arrives = add({30, 0, 30}, 2);  // sails in and stands at its stopping distance
    NavAgent& fights = add({-20, 0, 20});     // stops on its way, fights, sails on
    NavAgent& waits = add({20, 0, -10});      // stopped from the start with somewhere to go
    add({-8.5f, 0, -20});                     // no path, in the patrol's way: pushed aside
    arrives.SetDestination({20, 0, 20});
    fights.SetDestination({25, 0, 25});
    waits.isStopped = true;
    waits.SetDestination({-25, 0, -25});
    std::vector<NavAgent*> squadron;
    if (fleet) {
        std::vector<float> columns;
        for (int i = 0; i < 14; ++i) {
            const float x = -44 + 6.5f * static_cast<float>(i);
            if (std::fabs(x) > 8) columns.push_back(x);
        }
        for (int row = 0; row < 5; ++row) {
            for (const float x : columns) add({x, 0, -13 + 6.5f * static_cast<float>(row)});
        }
        for (size_t i = 0; i < 10; ++i) squadron.push_back(&add({columns[i] + (i % 2 ? 2.0f : -2.0f), 0, -30}));
    }
    Harbour run;
    const double steps[] = {1.0 / 60, 1.0 / 50, 1.0 / 45, 1.0 / 60, 1.0 / 30};
    for (int f = 0; f < 1500; ++f) {
        if (f % 300 == 0) patrol.SetDestination(f % 600 == 0 ? Vec3{30, 0, -20} : Vec3{-30, 0, -20});
        if (f == 40) fights.isStopped = true;
        if (f == 900) fights.isStopped = false;
        if (f == 1200) waits.isStopped = false;
        // A ship at anchor in the fleet grows until it overlaps its neighbours, and later shrinks back.
        if (fleet && (f == 500 || f == 1000)) ships[5 + 2 * 12 + 5]->radius = f == 500 ? 5.5f : 1.2f;
        if (f == 100 || f == 700) {  // each onto a ship of the middle row, and back
            for (size_t i = 0; i < squadron.size(); ++i) {
                const Vec3 p = squadron[i]->Place().Position();
                squadron[i]->SetDestination(f == 100 ? Vec3{p.x + (i % 2 ? -2.0f : 2.0f), 0, 0} : Vec3{p.x, 0, -30});
            }
        }
        w.runtime.Frame(steps[f % 5]);
        std::vector<Track> now;
        for (const NavAgent* a : ships) {
            const Vec3 p = a->Place().Position();
            now.push_back({p.x, p.z, a->remainingDistance(), a->Place().Rotation()});
        }
        run.frames.push_back(now);
        run.mostSettled = std::max(run.mostSettled, nav.SettledCount());
    }
    return run;
}

// Ships braking on a path they keep (stopped to fight, or arrived short of their point) sit out the crowd's
// step too, and a fleet at anchor crossed by a squadron wakes where the squadron passes, a ship at anchor
// whose size changes takes the step again, and nothing of what any ship does changes: every ship moves bit
// for bit as it does when every ship takes every step.
TEST(NavSettling, ShipsBrakingOnTheirPathsSitOutTheCrowdAndNothingChanges) {
    for (const bool fleet : {false, true}) {
        SCOPED_TRACE(fleet ? "with the fleet" : "the harbour alone");
        const Harbour every = PlayHarbour(false, fleet), settled = PlayHarbour(true, fleet);
        EXPECT_EQ(every.mostSettled, 0u);
        EXPECT_GE(settled.mostSettled, fleet ? 50u : 3u) << "the ships braking on their paths sat out, not only the free ones";
        ASSERT_EQ(every.frames.size(), settled.frames.size());
        for (size_t f = 0; f < every.frames.size(); ++f) {
            for (size_t i = 0; i < every.frames[f].size(); ++i) {
                ASSERT_TRUE(every.frames[f][i] == settled.frames[f][i]) << "ship " << i << " at frame " << f;
            }
        }
        const Track end = settled.frames.back()[2];
        EXPECT_LT(Flat({end.x, 0, end.z}, {25, 0, 25}), 1.0f) << "the fighter sailed on to its point";
    }
}

TEST_F(NavAgentTest, ADestinationOffTheMeshTakesTheNearestPoint) {
    NavAgent& ship = AddAgent({-30, 0, 0});
    // The grown box ends at x = -6.2, which is 4.2 from this point, while its nearest z side is
    // 5.2 away, so the ship should end up at about (-6.2, 1).
    EXPECT_TRUE(ship.SetDestination({-2, 0, 1}));  // inside the box
    EXPECT_TRUE(StepUntil(
        [&] { return ship.hasPath() && ship.remainingDistance() < 0.05f && ship.velocity().Length() < 0.01f; }, 20));
    EXPECT_NEAR(ship.Place().Position().x, -5 - kRadius, 0.35f);
    EXPECT_NEAR(ship.Place().Position().z, 1, 0.35f);
    EXPECT_EQ(ship.destination(), (Vec3{-2, 0, 1})) << "the destination asked for is kept as it was";
}

TEST_F(NavAgentTest, ResetPathBrakesAndClearsThePath) {
    NavAgent& ship = AddAgent({-30, 0, -30});
    ship.SetDestination({30, 0, -30});
    w.StepSeconds(1);
    ship.ResetPath();
    // The path is gone at once, without a step, while the speed still needs about 6 / 20 = 0.3 s
    // to fall to zero.
    EXPECT_FALSE(ship.hasPath());
    EXPECT_EQ(ship.remainingDistance(), 0);
    w.StepSeconds(1);
    EXPECT_LT(ship.velocity().Length(), 0.01f);
}

// A ship placed somewhere else by code (a pool, a respawn) sails on from there.
TEST_F(NavAgentTest, AnObjectMovedByCodeIsFollowedAndPlansFromThere) {
    NavAgent& ship = AddAgent({-30, 0, -30});
    ship.SetDestination({30, 0, -30});
    w.StepSeconds(1);
    // The destination is not set again. From here it lies 60 units straight along x = 30, clear of
    // the box.
    ship.Place().SetPosition({30, 0, 30});
    w.Step();
    EXPECT_LT(Flat(ship.Place().Position(), {30, 0, 30}), 0.5f) << "not pulled back";
    EXPECT_NEAR(ship.remainingDistance(), 60, 1.0f);
    EXPECT_TRUE(StepUntil([&] { return Flat(ship.Place().Position(), {30, 0, -30}) < 0.1f; }, 20));
}

TEST_F(NavAgentTest, WarpMovesAtOnceOntoTheMesh) {
    NavAgent& ship = AddAgent({-30, 0, -30});
    w.Step();
    // The side at x = 6.2 is 5.2 away and the z sides 6.2, so the ship lands on the positive x
    // side.
    EXPECT_TRUE(ship.Warp({1, 0, 0}));  // inside the box: the nearest water is its side
    EXPECT_NEAR(ship.Place().Position().x, 5 + kRadius, 0.35f);
    w.StepSeconds(0.5);
    EXPECT_NEAR(ship.Place().Position().x, 5 + kRadius, 0.35f) << "stays there without a path";
}

TEST_F(NavAgentTest, AgentsJoinTheCrowdWhenEnabledAndLeaveWhenDisabledOrDestroyed) {
    NavAgent& a = AddAgent({-30, 0, -30}, "A");
    NavAgent& b = AddAgent({30, 0, -30}, "B");
    // Counted before any step: agents join as soon as they are added.
    EXPECT_EQ(World().AgentCount(), 2u);
    a.SetDestination({0, 0, -30});
    w.Step();
    a.SetEnabled(false);
    EXPECT_EQ(World().AgentCount(), 1u);
    EXPECT_FALSE(a.hasPath()) << "a disabled agent drops its path";
    EXPECT_FALSE(a.SetDestination({0, 0, 30}));
    const Vec3 parked = a.Place().Position();
    w.StepSeconds(1);
    EXPECT_EQ(a.Place().Position(), parked);

    a.Owner().SetActive(true);
    a.SetEnabled(true);
    EXPECT_EQ(World().AgentCount(), 2u);
    DestroyNow(b.Owner());
    EXPECT_EQ(World().AgentCount(), 1u);
    EXPECT_TRUE(a.SetDestination({0, 0, -20}));
    // Until the new path is computed remainingDistance can still read 0, so without the
    // pathPending check the wait could end before the ship has moved.
    EXPECT_TRUE(StepUntil([&] { return a.remainingDistance() < 0.1f && !a.pathPending(); }, 20));
}

TEST_F(NavAgentTest, ManyAgentsGrowTheCrowd) {
    std::vector<NavAgent*> ships;
    for (int i = 0; i < 80; ++i) {
        // Ten columns 4 apart and eight rows 3.5 apart fill x from -45 to -9 and z from 20 to
        // 44.5. Each ship goes 50 back along z, so all goals lie between z = -30 and -5.5, beyond
        // the z = 0 line checked at the end, and to the side of the box.
        ships.push_back(&AddAgent({-45.0f + (i % 10) * 4.0f, 0, 20.0f + (i / 10) * 3.5f}));
        ships.back()->radius = 0.5f;
        ships.back()->SetDestination(ships.back()->Place().Position() + Vec3{0, 0, -50});
    }
    w.StepSeconds(2);
    EXPECT_EQ(World().AgentCount(), 80u);
    for (NavAgent* s : ships) EXPECT_TRUE(s->hasPath());
    EXPECT_TRUE(StepUntil([&] {
        for (NavAgent* s : ships) {
            if (s->Place().Position().z > 0) return false;
        }
        return true;
    }, 30));
}

TEST_F(NavAgentTest, WithTimeStoodStillPathsAreComputedButNobodyMoves) {
    NavAgent& ship = AddAgent({-30, 0, -30});
    w.Step();
    // Frames still run with the scale at 0, so the path gets computed while the ship gains no
    // distance.
    Time::SetTimeScale(0);
    ship.SetDestination({30, 0, -30});
    w.Step(10);
    EXPECT_FALSE(ship.pathPending());
    EXPECT_NEAR(ship.remainingDistance(), 60, 0.5f);
    EXPECT_LT(Flat(ship.Place().Position(), {-30, 0, -30}), 1e-4f);
    // Put back by hand, because the scale is set through a static call and not on this test's
    // world.
    Time::SetTimeScale(1);
}

TEST(NavAgentAloneTest, WithoutASurfaceAnAgentStaysPutAndWarnsOnce) {
    TestWorld w;
    SceneObject& o = w.Create("Lonely");
    o.Place().SetPosition({3, 0, 4});
    NavAgent& ship = o.AddComponent<NavAgent>();
    EXPECT_FALSE(ship.SetDestination({10, 0, 10}));
    EXPECT_FALSE(ship.pathPending());
    // The refused request and thirty more frames must together leave a single warning, not one per
    // frame.
    w.Step(30);
    EXPECT_EQ(o.Place().Position(), (Vec3{3, 0, 4}));
    EXPECT_EQ(ship.remainingDistance(), 0);
    EXPECT_EQ(w.log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(w.log.Contains(LogLevel::Warning, {"'Lonely'", "no navigation surface"}));
}

}  // namespace
}  // namespace kv::test
