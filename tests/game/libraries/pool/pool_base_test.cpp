// PoolBase: a fixed ring of inactive children handed out in a fixed cycle whatever their state.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/type_registry.h"
#include "game/libraries/pool/pool_base.h"
#include "tests/support/temp_assets.h"
#include "tests/support/test_world.h"

namespace {

using kv::Vec3;

// Checks a pool whose copies keep their place in a ring: Get activates the next copy and moves on,
// and Release deactivates a copy without changing its turn. The shells carry a label to read the
// order by and a counter of activations, and a thin pool subclass lets tests fill the ring by hand
// or from its own start. The fixture fills by hand; the last test builds the same pool from JSON,
// so there the template and count come from data.
class PooledShell : public kv::Component {
    KV_COMPONENT(PooledShell)
public:
    static void Describe(kv::Schema<PooledShell>& s) { s.Field("label", &PooledShell::label); }
    std::string label;
    // Tells a real activation from a Get that merely hands out or moves an already active copy.
    int enables = 0;
    void OnEnable() override { ++enables; }
};

class ShellPool : public PoolBase<PooledShell> {
    KV_COMPONENT(ShellPool)
public:
    // Passes on the base's fields, which is how objectTemplate and initialCount in the scene JSON
    // reach the pool.
    static void Describe(kv::Schema<ShellPool>& s) { PoolBase<PooledShell>::Describe(s); }
    // Not described, so it is set from code, and before the first step, because OnStart reads it
    // once.
    bool fillAtStart = false;
    void OnStart() override {
        if (fillAtStart) InitPool();
    }
    void Fill(PooledShell* original, int count) { InitPool(original, count); }
    // Uses the template and count the pool already holds: after Fill with 2 it adds two more
    // copies.
    void FillAgain() { InitPool(); }
};

/// Calls Get on a pool from its own start, as a cannon would.
class ShellCaller : public kv::Component {
    KV_COMPONENT(ShellCaller)
public:
    // Must be set before the first step, since OnStart uses it at once.
    ShellPool* pool = nullptr;
    void OnStart() override { pool->Get(); }
};

class PoolRing : public ::testing::Test {
protected:
    // The pool stands at x = 10 and the template at y = 1, so a copy's local and world positions
    // differ and can be checked apart.
    PoolRing() : original(kv::SceneObject::CreateDetached("Shell")) {
        original->AddComponent<PooledShell>();
        original->Place().SetLocalPosition({0, 1, 0});
        kv::SceneObject& holder = w.Create("ShellPool");
        holder.Place().SetPosition({10, 0, 0});
        pool = &holder.AddComponent<ShellPool>();
    }
    /// Fills the pool with `count` copies named by letter, in ring order.
    std::vector<PooledShell*> Fill(int count) {
        pool->Fill(original->GetComponent<PooledShell>(), count);
        std::vector<PooledShell*> copies;
        // Child order equals ring order here because the pool starts without children and nothing
        // has been taken yet.
        for (size_t i = 0; i < pool->Owner().ChildCount(); ++i) {
            copies.push_back(pool->Owner().Child(i).GetComponent<PooledShell>());
            copies.back()->label = std::string(1, static_cast<char>('A' + i));
        }
        return copies;
    }

    kv::test::TestWorld w;
    std::unique_ptr<kv::SceneObject> original;
    ShellPool* pool = nullptr;
};

TEST_F(PoolRing, FillMakesInactiveChildrenPlacedRelativeToThePool) {
    auto copies = Fill(3);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(pool->Count(), 3u);
    for (PooledShell* c : copies) {
        EXPECT_NE(&c->Owner(), original.get());
        EXPECT_EQ(c->Owner().Parent(), &pool->Owner());
        EXPECT_FALSE(c->Owner().ActiveSelf());
        EXPECT_EQ(c->Place().LocalPosition(), Vec3(0, 1, 0));
        EXPECT_EQ(c->Place().Position(), Vec3(10, 1, 0));
    }
}

TEST_F(PoolRing, HandsOutInAFixedCycleWhateverIsReleased) {
    struct Case {
        const char* name;
        // Called after each Get with the copy handed out and the index of that Get.
        std::function<void(ShellPool&, PooledShell&, int)> between;
    };
    const std::vector<Case> cases = {
        {"nothing released", [](ShellPool&, PooledShell&, int) {}},
        {"each released at once", [](ShellPool& p, PooledShell& c, int) { p.Release(&c); }},
        {"only the second released", [](ShellPool& p, PooledShell& c, int i) {
             if (i == 1) p.Release(&c);
         }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        kv::SceneObject& holder = w.Create(std::string("Pool ") + tc.name);
        auto& ring = holder.AddComponent<ShellPool>();
        // A fresh pool per case starts its cycle at A, whatever the case before did.
        ring.Fill(original->GetComponent<PooledShell>(), 3);
        for (size_t i = 0; i < 3; ++i) {
            holder.Child(i).GetComponent<PooledShell>()->label = std::string(1, static_cast<char>('A' + i));
        }
        std::string order;
        for (int i = 0; i < 7; ++i) {
            PooledShell& c = ring.Get();
            EXPECT_TRUE(c.Owner().ActiveSelf());
            order += c.label;
            tc.between(ring, c, i);
        }
        // Seven requests on three copies make two full rounds and one more, so the wrap back to A
        // is seen twice.
        EXPECT_EQ(order, "ABCABCA");
    }
}

TEST_F(PoolRing, ReleasedCopyWaitsForItsTurn) {
    auto copies = Fill(3);
    // Taken as a baseline, so the test does not depend on whether filling itself enables the
    // copies.
    const int enablesAfterFill = copies[0]->enables;
    PooledShell& a = pool->Get();
    pool->Get();
    pool->Release(&a);
    EXPECT_FALSE(a.Owner().ActiveSelf());
    EXPECT_EQ(&pool->Get(), copies[2]);  // C, not the released A
    PooledShell& again = pool->Get();    // A's turn has come
    EXPECT_EQ(&again, copies[0]);
    EXPECT_TRUE(again.Owner().ActiveSelf());
    // One activation from the first Get and one from this one; the second counts because Release
    // had switched the copy off.
    EXPECT_EQ(again.enables, enablesAfterFill + 2);
}

TEST_F(PoolRing, GetWithPositionMovesAnActiveCopyWithoutEnablingItAgain) {
    // With the pool turned and away from the origin, a position taken as local would end up
    // somewhere else in the world.
    pool->Owner().Place().SetEulerAngles({0, 90, 0});
    // In a ring of one, the second Get must return the same copy while it is still active.
    auto copies = Fill(1);
    const int enablesAfterFill = copies[0]->enables;
    PooledShell& first = pool->Get({1, 2, 3});
    EXPECT_EQ(first.Place().Position(), Vec3(1, 2, 3));  // world, not local to the turned pool
    EXPECT_EQ(first.enables, enablesAfterFill + 1);
    PooledShell& second = pool->Get({-4, 0, 8});
    EXPECT_EQ(&second, copies[0]);
    EXPECT_TRUE(second.Owner().ActiveSelf());
    EXPECT_EQ(second.Place().Position(), Vec3(-4, 0, 8));
    EXPECT_EQ(second.enables, enablesAfterFill + 1);
}

TEST_F(PoolRing, SecondFillQueuesBehindTheCopiesAlreadyInTheRing) {
    auto copies = Fill(2);
    EXPECT_EQ(&pool->Get(), copies[0]);
    // The first Get sent A to the back, so the ring reads B, A and becomes B, A, C, D.
    pool->FillAgain();  // two more, behind B then A
    ASSERT_EQ(pool->Owner().ChildCount(), 4u);
    PooledShell* c = pool->Owner().Child(2).GetComponent<PooledShell>();
    PooledShell* d = pool->Owner().Child(3).GetComponent<PooledShell>();
    std::vector<PooledShell*> order;
    for (int i = 0; i < 5; ++i) order.push_back(&pool->Get());
    // The fifth request wraps to B, which shows that old and new copies form one ring.
    EXPECT_EQ(order, (std::vector<PooledShell*>{copies[1], copies[0], c, d, copies[1]}));
}

TEST_F(PoolRing, GetOnAnEmptyPoolFailsAndTheRuntimeLogsIt) {
    // Caught by hand rather than with EXPECT_THROW, because the message has to name the pool.
    try {
        pool->Get({1, 1, 1});
        FAIL() << "Get on an empty pool returned";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("ShellPool is empty"), std::string::npos) << e.what();
    }
    // A fill of 0 is accepted but leaves the ring empty, so the next Get still throws.
    pool->Fill(original->GetComponent<PooledShell>(), 0);
    EXPECT_THROW(pool->Get(), std::logic_error);

    kv::SceneObject& cannon = w.Create("Cannon");
    cannon.AddComponent<ShellCaller>().pool = pool;
    // The exception leaves ShellCaller's OnStart inside this step; the runtime catches it and logs
    // the callback, object and component along with the message.
    w.Step();
    EXPECT_TRUE(w.log.Contains(kv::LogLevel::Error, {"OnStart", "Cannon", "ShellCaller", "pool ShellPool is empty"}));
    w.Step();  // the game goes on
}

TEST(PoolFromData, AuthoredTemplateAndCountFillTheRingAtStart) {
    kv::test::TempFolder folder;
    kv::AssetDatabase db(folder.Path());
    db.MakeCurrent();
    // The JSON names components by type, so both types are registered before the scene is built.
    kv::TypeRegistry::Register<PooledShell>();
    kv::TypeRegistry::Register<ShellPool>();
    folder.Write("templates/Shell.template.json",
                 R"({"root": {"name": "Shell", "components": [{"type": "PooledShell", "fields": {"label": "x"}}]}})");
    folder.Write("scenes/Pools.scene.json", R"({"objects": [{"name": "Shells", "components": [{"type": "ShellPool",
        "fields": {"objectTemplate": {"template": "templates/Shell.template.json"}, "initialCount": 4}}]}]})");
    kv::test::TestWorld w;
    w.runtime.AttachRoots(*w.scene, db.BuildScene("scenes/Pools.scene.json"));
    auto* shells = w.scene->Root(0).GetComponent<ShellPool>();
    shells->fillAtStart = true;
    w.Step();
    ASSERT_EQ(shells->Count(), 4u);
    EXPECT_EQ(shells->Owner().ChildCount(), 4u);
    // The label was set in the template file alone, so reading it here shows that copies carry the
    // authored fields.
    EXPECT_EQ(shells->Get().label, "x");
}

}  // namespace
