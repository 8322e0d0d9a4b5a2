// Sphere-overlap queries: which shapes touch, layer masks, triggers, result order, the buffer form and the
// visitor form.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/physics/layers.h"
#include "tests/engine/physics/physics_fixture.h"

namespace kv::test {
namespace {

using Names_ = std::vector<std::string>;

// Every case queries the unit ball at the origin against one collider.
struct ShapeCase {
    const char* what;
    std::function<void(TestWorld&)> build;
    bool touches;
};

TEST(PhysicsOverlap, FindsShapesTouchingTheBallAndNotThoseJustOutside) {
    auto box = [](Vec3 pos, Vec3 size, Vec3 euler = {}, Vec3 scale = {1, 1, 1}) {
        return [=](TestWorld& w) { AddCollider<BoxCollider>(w, "S", pos, euler, scale).SetSize(size); };
    };
    auto ball = [](Vec3 pos, float radius, Vec3 scale = {1, 1, 1}, Vec3 center = {}, Vec3 euler = {}) {
        return [=](TestWorld& w) {
            auto& c = AddCollider<SphereCollider>(w, "S", pos, euler, scale);
            c.SetRadius(radius);
            c.SetCenter(center);
        };
    };
    auto capsule = [](Vec3 pos, Vec3 euler = {}, float radius = 0.5f, float height = 2.0f) {
        return [=](TestWorld& w) {
            auto& c = AddCollider<CapsuleCollider>(w, "S", pos, euler);
            c.SetRadius(radius);
            c.SetHeight(height);
        };
    };
    const ShapeCase cases[] = {
        {"box face inside reach", box({1.99f, 0, 0}, {2, 2, 2}), true},
        {"box face just beyond", box({2.01f, 0, 0}, {2, 2, 2}), false},
        // Its bounding box reaches the ball, its corner does not.
        {"box corner beyond", box({1.8f, 1.8f, 0}, {2, 2, 2}), false},
        {"box corner inside reach", box({1.6f, 1.6f, 0}, {2, 2, 2}), true},
        {"turned box reaches along its long side", box({2.99f, 0, 0}, {1, 1, 4}, {0, 90, 0}), true},
        {"turned box just beyond", box({3.01f, 0, 0}, {1, 1, 4}, {0, 90, 0}), false},
        {"scaled box", box({2.49f, 0, 0}, {1, 1, 1}, {}, {3, 1, 1}), true},
        {"ball inside reach", ball({1.49f, 0, 0}, 0.5f), true},
        {"ball just beyond", ball({1.51f, 0, 0}, 0.5f), false},
        {"ball grown by its object's largest scale", ball({1.99f, 0, 0}, 0.5f, {1, 2, 1}), true},
        {"ball moved by its centre offset", ball({2.4f, 0, 0}, 0.5f, {1, 1, 1}, {-1, 0, 0}), true},
        {"centre offset turns with the object", ball({2.4f, 0, 0}, 0.5f, {1, 1, 1}, {-1, 0, 0}, {0, 180, 0}), false},
        {"upright capsule beside", capsule({1.49f, 0, 0}), true},
        {"upright capsule just beyond", capsule({1.51f, 0, 0}), false},
        // Height runs tip to tip: a 4-high capsule centred 2.99 above reaches down to 0.99.
        {"capsule tip inside reach", capsule({0, 2.99f, 0}, {}, 0.5f, 4.0f), true},
        {"capsule tip just beyond", capsule({0, 3.01f, 0}, {}, 0.5f, 4.0f), false},
        {"capsule laid along x", capsule({1.99f, 0, 0}, {0, 0, 90}), true},
        {"capsule laid along x, just beyond", capsule({2.01f, 0, 0}, {0, 0, 90}), false},
        {"capsule shorter than its width is a ball", capsule({0, 1.49f, 0}, {}, 0.5f, 0.2f), true},
    };
    for (const ShapeCase& c : cases) {
        TestWorld w;
        c.build(w);
        EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f).size(), c.touches ? 1u : 0u) << c.what;
    }
}

TEST(PhysicsOverlap, LayerMaskSelectsByTheObjectsLayerAtQueryTime) {
    TestWorld w;
    for (const char* layer : {"Player", "Enemy", "Obstacle"}) {
        AddCollider<SphereCollider>(w, layer, {}).Owner().SetLayer(Layers::NameToLayer(layer));
    }
    EXPECT_EQ(Names(Physics::OverlapSphere({}, 1)), (Names_{"Player", "Enemy", "Obstacle"}));
    EXPECT_EQ(Names(Physics::OverlapSphere({}, 1, Layers::Mask({"Enemy"}))), (Names_{"Enemy"}));
    EXPECT_EQ(Names(Physics::OverlapSphere({}, 1, Layers::Mask({"Obstacle", "Player"}))),
              (Names_{"Player", "Obstacle"}));
    EXPECT_TRUE(Physics::OverlapSphere({}, 1, LayerBits::None()).empty());

    // An object changing layer is filtered by its new one at once.
    auto all = Physics::OverlapSphere({}, 1);
    all[0]->Owner().SetLayer(Layers::NameToLayer("Enemy"));
    EXPECT_EQ(Names(Physics::OverlapSphere({}, 1, Layers::Mask({"Enemy"}))), (Names_{"Player", "Enemy"}));
}

TEST(PhysicsOverlap, TriggersAreFoundUnlessTheQueryIgnoresThem) {
    TestWorld w;
    AddCollider<SphereCollider>(w, "Ship", {});
    AddCollider<SphereCollider>(w, "Pickup", {}).SetTrigger(true);
    EXPECT_EQ(Names(Physics::OverlapSphere({}, 1)), (Names_{"Ship", "Pickup"}));
    EXPECT_EQ(Names(Physics::OverlapSphere({}, 1, LayerBits::All(), QueryTriggers::Ignore)), (Names_{"Ship"}));
}

TEST(PhysicsOverlap, ResultsComeInCreationOrderWhateverThePositionOrTheOrderOfJoining) {
    TestWorld w;
    // Created A, B, C, D, E; nearest first would be E, D, C, B, A.
    SceneObject& holder = w.Create("Holder");
    holder.SetActive(false);
    SceneObject& a = w.Create("A", &holder.Place());
    a.Place().SetPosition({4, 0, 0});
    a.AddComponent<SphereCollider>();  // joins only when its parent is activated, last of all
    auto& b = AddCollider<BoxCollider>(w, "B", {3, 0, 0});
    AddCollider<CapsuleCollider>(w, "C", {2, 0, 0});
    AddCollider<SphereCollider>(w, "D", {1, 0, 0});
    AddCollider<SphereCollider>(w, "E", {0, 0, 0});
    b.SetEnabled(false);
    b.SetEnabled(true);  // leaves and joins again
    holder.SetActive(true);
    EXPECT_EQ(Names(Physics::OverlapSphere({}, 5)), (Names_{"A", "B", "C", "D", "E"}));
    w.Step(3);  // and the same after frames in which everything was synced again
    EXPECT_EQ(Names(Physics::OverlapSphere({}, 5)), (Names_{"A", "B", "C", "D", "E"}));

    // A copy is created after everything it was copied from.
    Spawn(a, nullptr, false).Place().SetPosition({0, 0, 1});
    EXPECT_EQ(Names(Physics::OverlapSphere({}, 5)), (Names_{"A", "B", "C", "D", "E", "A"}));
}

// A row created in the order it lies makes the tree rebuild itself as it grows: every member must still be
// found where it is, after moves, and after leaving and joining again.
TEST(PhysicsOverlap, ALongRowJoinedInOrderIsFoundOneByOneThroughTheTreesRebuilds) {
    TestWorld w;
    constexpr int kRow = 100;
    std::vector<SphereCollider*> row;
    for (int i = 0; i < kRow; ++i) {
        row.push_back(&AddCollider<SphereCollider>(w, "S" + std::to_string(i), {2.0f * static_cast<float>(i), 0, 0}));
    }
    auto foundAt = [](float x) { return Names(Physics::OverlapSphere({x, 0, 0}, 0.6f)); };
    for (int i = 0; i < kRow; ++i) ASSERT_EQ(foundAt(2.0f * static_cast<float>(i)), Names_{"S" + std::to_string(i)});

    row[50]->Owner().Place().SetPosition({-40, 0, 0});
    for (int i = 0; i < kRow; i += 2) row[static_cast<size_t>(i)]->SetEnabled(false);
    for (int i = 0; i < kRow; i += 2) row[static_cast<size_t>(i)]->SetEnabled(true);
    w.Step(2);
    EXPECT_EQ(foundAt(-40), Names_{"S50"});
    EXPECT_TRUE(foundAt(100).empty());
    for (int i = 0; i < kRow; ++i) {
        if (i != 50) {
            EXPECT_EQ(foundAt(2.0f * static_cast<float>(i)), Names_{"S" + std::to_string(i)}) << i;
        }
    }
    EXPECT_EQ(Physics::OverlapSphere({79, 0, 0}, 120).size(), static_cast<size_t>(kRow));
}

// A small layer is tested collider by collider, a large one through its tree: the same colliders, turned,
// scaled and of every shape, must give the same answers both ways, up to the touching edge.
TEST(PhysicsOverlap, ALayerTestedOneByOneAnswersAsItsTreeDoes) {
    auto answers = [](int farAway) {
        TestWorld w;
        for (int i = 0; i < 20; ++i) {
            const float t = static_cast<float>(i);
            const Vec3 at{std::fmod(t * 3.7f, 12.0f), 0.3f * t - 3, std::fmod(t * 5.3f, 10.0f)};
            const Vec3 euler{0, t * 37, t * 11};
            const Vec3 scale{1 + 0.1f * t, 1, 1.5f};
            const std::string name = "C" + std::to_string(i);
            switch (i % 3) {
                case 0: AddCollider<BoxCollider>(w, name, at, euler, scale).SetSize({1, 0.5f, 2}); break;
                case 1: AddCollider<SphereCollider>(w, name, at, euler, scale).SetRadius(0.7f); break;
                default: AddCollider<CapsuleCollider>(w, name, at, euler, scale).SetHeight(3); break;
            }
        }
        for (int i = 0; i < farAway; ++i) AddCollider<SphereCollider>(w, "Far", {500.0f + 3.0f * static_cast<float>(i), 0, 0});
        std::vector<Names_> out;
        for (int x = -2; x <= 14; ++x) {
            for (int z = -2; z <= 12; z += 2) {
                for (float r : {0.25f, 1.5f, 4.0f}) out.push_back(Names(Physics::OverlapSphere({x * 1.0f, 0, z * 1.0f}, r)));
            }
        }
        return out;
    };
    const auto oneByOne = answers(0), throughTheTree = answers(40);
    ASSERT_EQ(oneByOne.size(), throughTheTree.size());
    size_t found = 0;
    for (size_t i = 0; i < oneByOne.size(); ++i) {
        EXPECT_EQ(oneByOne[i], throughTheTree[i]) << "probe " << i;
        found += oneByOne[i].size();
    }
    EXPECT_GT(found, 100u) << "the probes must meet the shapes";
}

// A layer of 5 to 32 colliders is searched through a coarse index along the axis its boxes spread over most,
// a larger one by a scan of its boxes in creation order; whatever the layout and whatever changed since the
// index was made or the boxes filed, each must answer as the tree does, in creation order, up to the
// touching edge, for the list, the visitor stopping at the first and FirstOverlap.
TEST(PhysicsOverlap, AFewCollidersSearchedThroughTheirIndexAnswerAsTheTreeDoes) {
    struct Layout {
        const char* what;
        std::function<void(TestWorld&, std::vector<Collider*>&)> build;
        std::function<void(std::vector<Collider*>&)> change;  // between the two rounds of probes
    };
    auto row = [](int n, Vec3 step) {
        return [n, step](TestWorld& w, std::vector<Collider*>& made) {
            for (int i = 0; i < n; ++i) {
                const Vec3 at = step * static_cast<float>(i);
                const std::string name = "C" + std::to_string(i);
                if (i % 2 == 0) made.push_back(&AddCollider<SphereCollider>(w, name, at));
                else made.push_back(&AddCollider<BoxCollider>(w, name, at, {0, 30.0f * static_cast<float>(i), 0}));
            }
        };
    };
    const Layout layouts[] = {
        {"ten in a row along z, fleets apart", row(10, {0, 0, 60}), nullptr},
        {"seven in a row along x, touching", row(7, {1, 0, 0.1f}), nullptr},
        {"five, the fewest indexed", row(5, {3, 0, 3}), nullptr},
        {"thirty-two, the most indexed", row(32, {2.5f, 0, 1.5f}), nullptr},
        {"six on one spot", row(6, {0, 0, 0}), nullptr},
        {"far out", row(8, {1e4f, 0, 3e3f}), nullptr},
        {"triggers among them", row(9, {2, 0, 0}),
         [](std::vector<Collider*>& c) {
             for (size_t i = 0; i < c.size(); i += 3) c[i]->SetTrigger(true);
         }},
        {"moved after the first probes", row(10, {0, 0, 5}),
         [](std::vector<Collider*>& c) {
             c[0]->Owner().Place().SetPosition({0, 0, 200});  // out of the span the index was made for
             c[4]->Owner().Place().SetPosition({0.4f, 0, 33});
         }},
        {"moved, switched off, re-layered and switched on after the first probes", row(12, {0, 0, 5}),
         [](std::vector<Collider*>& c) {
             c[0]->Owner().Place().SetPosition({0, 0, 200});  // stretches the span
             c[3]->Owner().Place().SetPosition({0.4f, 0, 27});
             c[5]->SetEnabled(false);
             c[6]->Owner().SetLayer(Layers::NameToLayer("Enemy"));
             c[9]->SetEnabled(false);
             c[9]->SetEnabled(true);
         }},
        {"down to four", row(6, {0, 0, 4}),
         [](std::vector<Collider*>& c) {
             c[1]->SetEnabled(false);
             c[4]->SetEnabled(false);
         }},
        // Scanned.
        {"a hundred in a row", row(100, {1.3f, 0, 0.4f}), nullptr},
        {"a hundred in a row, the first twenty and a few more moved away", row(100, {1.3f, 0, 0.4f}),
         [](std::vector<Collider*>& c) {
             for (size_t i = 0; i < 20; ++i) c[i]->Owner().Place().SetPosition({200.0f + static_cast<float>(i), 0, -50});
             for (const size_t i : {40u, 77u, 99u}) c[i]->Owner().Place().SetPosition({-30, 0, 8.0f + static_cast<float>(i)});
         }},
        {"forty on one spot, triggers among them", row(40, {0, 0, 0}),
         [](std::vector<Collider*>& c) {
             for (size_t i = 1; i < c.size(); i += 4) c[i]->SetTrigger(true);
         }},
        {"sixty, moved, switched off and on again in the middle, re-layered", row(60, {0.5f, 0, 2}),
         [](std::vector<Collider*>& c) {
             c[0]->Owner().Place().SetPosition({0, 0, 300});
             c[21]->Owner().Place().SetPosition({3, 0, 7});
             c[5]->SetEnabled(false);
             c[20]->SetEnabled(false);
             c[20]->SetEnabled(true);
             c[33]->SetEnabled(false);
             c[7]->Owner().SetLayer(Layers::NameToLayer("Enemy"));
             c[59]->SetEnabled(false);
         }},
        {"thirty-four down to thirty, scanned then indexed", row(34, {1, 0, 1}),
         [](std::vector<Collider*>& c) {
             for (const size_t i : {2u, 9u, 17u, 30u}) c[i]->SetEnabled(false);
         }},
        {"thirty-six, the oldest six off, then back: from the index to the scan",
         [row](TestWorld& w, std::vector<Collider*>& c) {
             row(36, {1, 0, 1})(w, c);
             for (size_t i = 0; i < 6; ++i) c[i]->SetEnabled(false);
         },
         [](std::vector<Collider*>& c) {
             for (size_t i = 0; i < 6; ++i) c[i]->SetEnabled(true);
         }},
    };
    for (const Layout& layout : layouts) {
        // The same layout alone on its layer, and with colliders far above it that make the layer a tree's.
        auto answers = [&](int above, bool scans) {
            TestWorld w;
            Physics::World().SetBoxScans(scans);
            std::vector<Collider*> made;
            layout.build(w, made);
            for (int i = 0; i < above; ++i) AddCollider<SphereCollider>(w, "Above", {static_cast<float>(i), 1e6f, 0});
            std::vector<Vec3> probes;
            auto probeAround = [&] {
                for (const Collider* c : made) {
                    const Vec3 at = c->Owner().Place().Position();
                    // Touching the sphere of radius 0.5 exactly, just off it, and well around.
                    for (float d : {0.0f, 1.5f, 1.5001f, 2.2f, 4.0f}) {
                        for (const Vec3 way : {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 0, -1}}) probes.push_back(at + way * d);
                    }
                }
            };
            probeAround();
            probes.push_back({std::nanf(""), 0, 0});
            probes.push_back({0, 0, std::numeric_limits<float>::infinity()});
            const LayerBits mask = Layers::Mask({"Default"});
            std::vector<std::string> out;
            for (int round = 0; round < 2; ++round) {
                if (round == 1 && layout.change) {
                    layout.change(made);
                    w.Step();
                    probeAround();  // and where they went
                }
                for (const Vec3 p : probes) {
                    for (const QueryTriggers triggers : {QueryTriggers::Include, QueryTriggers::Ignore}) {
                        for (float r : {1.0f, 3.0f}) {
                            std::string line;
                            for (const std::string& n : Names(Physics::OverlapSphere(p, r, mask, triggers))) line += n + " ";
                            const Collider* first = Physics::FirstOverlap(p, r, mask, [](Collider&) { return true; }, triggers);
                            const Collider* odd = Physics::FirstOverlap(
                                p, r, mask, [](Collider& c) { return (c.Owner().Name().back() - '0') % 2 == 1; }, triggers);
                            line += std::string("| ") + (first ? first->Owner().Name() : "-") + " " +
                                    (odd ? odd->Owner().Name() : "-");
                            out.push_back(line);
                        }
                    }
                }
            }
            return out;
        };
        // Alone (indexed or scanned), with more above (scanned), and through the tree.
        const auto alone = answers(0, true), scanned = answers(40, true), throughTheTree = answers(40, false);
        ASSERT_EQ(alone.size(), throughTheTree.size()) << layout.what;
        ASSERT_EQ(scanned.size(), throughTheTree.size()) << layout.what;
        size_t found = 0;
        for (size_t i = 0; i < alone.size(); ++i) {
            EXPECT_EQ(alone[i], throughTheTree[i]) << layout.what << ", probe " << i;
            EXPECT_EQ(scanned[i], throughTheTree[i]) << layout.what << ", probe " << i << ", scanned";
            found += alone[i].size() > 8;
        }
        EXPECT_GT(found, alone.size() / 4) << layout.what << ": the probes must meet the shapes";
    }
}

// FirstOverlap tests shapes only until one is taken: it must give what the visitor form gives when it stops
// at the first taken, over layers small, middling and large (tested one by one, box first, by tree), with
// triggers and whatever is taken.
TEST(PhysicsOverlap, FirstOverlapFindsWhatTheVisitorStoppingAtTheFirstTakenFinds) {
    TestWorld w;
    const struct {
        const char* layer;
        int count;
    } layers[] = {{"Player", 3}, {"Enemy", 20}, {"Obstacle", 60}};
    int made = 0;
    for (const auto& l : layers) {
        for (int i = 0; i < l.count; ++i, ++made) {
            const float t = static_cast<float>(made);
            const Vec3 at{std::fmod(t * 4.1f, 15.0f), 0, std::fmod(t * 2.9f, 12.0f)};
            const std::string name = std::string(l.layer) + std::to_string(i);
            Collider* c = nullptr;
            switch (made % 3) {
                case 0: c = &AddCollider<BoxCollider>(w, name, at, {0, t * 23, 0}); break;
                case 1: c = &AddCollider<SphereCollider>(w, name, at); break;
                default: c = &AddCollider<CapsuleCollider>(w, name, at, {90, t * 7, 0}); break;
            }
            c->Owner().SetLayer(Layers::NameToLayer(l.layer));
            c->SetTrigger(made % 5 == 0);
        }
    }
    const std::function<bool(Collider&)> takers[] = {
        [](Collider&) { return true; },
        [](Collider&) { return false; },
        [](Collider& c) { return c.Owner().Name().back() == '7'; },
        [](Collider& c) { return c.IsTrigger(); },
    };
    const LayerBits masks[] = {LayerBits::All(), Layers::Mask({"Enemy"}), Layers::Mask({"Player", "Obstacle"})};
    int taken = 0, compared = 0;
    for (int x = -1; x <= 15; x += 2) {
        for (int z = -1; z <= 13; z += 2) {
            for (float r : {0.5f, 2.0f, 6.0f}) {
                for (const LayerBits mask : masks) {
                    for (const QueryTriggers triggers : {QueryTriggers::Include, QueryTriggers::Ignore}) {
                        for (const auto& take : takers) {
                            const Vec3 at{static_cast<float>(x), 0, static_cast<float>(z)};
                            Collider* visited = nullptr;
                            Physics::OverlapSphere(at, r, mask, [&](Collider& c) {
                                if (take(c)) visited = &c;
                                return visited == nullptr;
                            }, triggers);
                            Collider* first = Physics::FirstOverlap(at, r, mask, [&](Collider& c) { return take(c); }, triggers);
                            ASSERT_EQ(first, visited) << x << "," << z << " r " << r;
                            taken += first != nullptr;
                            ++compared;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(taken, compared / 4) << "the probes must take something often";
}

TEST(PhysicsOverlap, BufferFormFillsTheFirstInCreationOrderAndReturnsTheCount) {
    TestWorld w;
    for (int i = 0; i < 12; ++i) {
        AddCollider<SphereCollider>(w, "P" + std::to_string(i), {12.0f - i, 0, 0}).SetTrigger(true);
    }
    Collider* sentinel = Physics::OverlapSphere({6, 0, 0}, 100).front();

    std::array<Collider*, 10> ten{};
    EXPECT_EQ(Physics::OverlapSphere({6, 0, 0}, 100, ten), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ten[i]->Owner().Name(), "P" + std::to_string(i));

    std::array<Collider*, 20> twenty;
    twenty.fill(sentinel);
    EXPECT_EQ(Physics::OverlapSphere({6, 0, 0}, 100, twenty), 12);
    EXPECT_EQ(twenty[11]->Owner().Name(), "P11");
    for (int i = 12; i < 20; ++i) EXPECT_EQ(twenty[i], nullptr) << i;

    EXPECT_EQ(Physics::OverlapSphere({6, 0, 0}, 100, std::span<Collider*>{}), 0);
    // Only three touch a small ball around x = 1..3: the buffer takes them and nothing else.
    EXPECT_EQ(Physics::OverlapSphere({2, 0, 0}, 1.0f, ten), 3);
    EXPECT_EQ(ten[0]->Owner().Name(), "P9");
    EXPECT_EQ(ten[3], nullptr);
}

TEST(PhysicsOverlap, VisitorWalksInCreationOrderStopsWhenToldAndSurvivesQueriesAndDestroysInside) {
    TestWorld w;
    for (int i = 0; i < 6; ++i) AddCollider<SphereCollider>(w, "P" + std::to_string(i), {6.0f - i, 0, 0});
    const LayerBits all = LayerBits::All();

    Names_ seen;
    EXPECT_EQ(Physics::OverlapSphere({3, 0, 0}, 100, all, [&](Collider& c) {
                  seen.push_back(c.Owner().Name());
                  return true;
              }),
              6);
    EXPECT_EQ(seen, (Names_{"P0", "P1", "P2", "P3", "P4", "P5"}));

    // Stopping at the third: the count says how many were handed over.
    seen.clear();
    EXPECT_EQ(Physics::OverlapSphere({3, 0, 0}, 100, all, [&](Collider& c) {
                  seen.push_back(c.Owner().Name());
                  return seen.size() < 3;
              }),
              3);
    EXPECT_EQ(seen, (Names_{"P0", "P1", "P2"}));

    // A query and a destroy made by the visitor leave the walk as the query found it.
    seen.clear();
    Names_ inner;
    Physics::OverlapSphere({3, 0, 0}, 100, all, [&](Collider& c) {
        seen.push_back(c.Owner().Name());
        if (seen.size() == 1) {
            Physics::OverlapSphere({0, 0, 0}, 0.5f, all, [&](Collider& n) {
                inner.push_back(n.Owner().Name());
                return true;
            });
            Destroy(c.Owner());
        }
        return true;
    });
    EXPECT_EQ(seen, (Names_{"P0", "P1", "P2", "P3", "P4", "P5"}));
    EXPECT_EQ(inner, (Names_{"P5"}));
    EXPECT_EQ(Physics::OverlapSphere({3, 0, 0}, 100, all, [](Collider&) { return true; }), 6)
        << "a deferred destroy takes effect at the end of the frame";
    w.Step();
    EXPECT_EQ(Physics::OverlapSphere({3, 0, 0}, 100, all, [](Collider&) { return true; }), 5);
}

}  // namespace
}  // namespace kv::test
