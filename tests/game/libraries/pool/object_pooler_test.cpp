// ObjectPooler: a queue of inactive copies that grows by ten when a request finds it empty.

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "game/libraries/pool/object_pooler.h"
#include "tests/support/test_world.h"

namespace {

using kv::Vec3;

// Checks a queue of copies made from a detached template and handed out front first. Each test
// builds its own pooler over the fixture's template, then compares Count, the copies still
// waiting, with the number of objects in the scene or under a parent, which also includes those
// handed out.
class PooledCrate : public kv::Component {
    KV_COMPONENT(PooledCrate)
};

class PoolObjectPooler : public ::testing::Test {
protected:
    // A detached template is no scene root, so RootCount sees only copies.
    PoolObjectPooler() : original(kv::SceneObject::CreateDetached("Crate")) {
        crate = &original->AddComponent<PooledCrate>();
        original->Place().SetLocalPosition({5, 0, 0});
    }
    // Declared before original, so the world exists first and outlives the template.
    kv::test::TestWorld w;
    std::unique_ptr<kv::SceneObject> original;
    PooledCrate* crate = nullptr;
};

TEST_F(PoolObjectPooler, ThirdRequestOfTwoGrowsByTenAndHandsOutOneOfTheNew) {
    ObjectPooler<PooledCrate> pooler(crate, 2);
    EXPECT_EQ(pooler.Count(), 2u);
    EXPECT_EQ(w.scene->RootCount(), 2u);
    std::set<PooledCrate*> first = {&pooler.Get(), &pooler.Get()};
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(pooler.Count(), 0u);

    // Ten copies join the empty queue and one leaves at once: 10 - 1 = 9 waiting, 2 + 10 = 12
    // roots.
    PooledCrate& third = pooler.Get();
    EXPECT_EQ(pooler.Count(), 9u);
    EXPECT_EQ(w.scene->RootCount(), 12u);
    EXPECT_FALSE(first.contains(&third));
    EXPECT_FALSE(third.Owner().ActiveSelf());  // handed out as it waited: inactive
    EXPECT_EQ(third.Place().Position(), Vec3(5, 0, 0));
}

TEST_F(PoolObjectPooler, ReturnedCopyComesBackAfterThoseQueuedBeforeIt) {
    ObjectPooler<PooledCrate> pooler(crate, 3);
    PooledCrate& a = pooler.Get();
    a.Owner().SetActive(true);
    // The queue is now b, c, a.
    pooler.Return(&a);
    EXPECT_TRUE(a.Owner().ActiveSelf());  // returning does not deactivate
    PooledCrate& b = pooler.Get();
    PooledCrate& c = pooler.Get();
    EXPECT_NE(&b, &a);
    EXPECT_NE(&c, &a);
    EXPECT_NE(&b, &c);
    EXPECT_EQ(&pooler.Get(), &a);
    EXPECT_EQ(pooler.Count(), 0u);
}

TEST_F(PoolObjectPooler, CopiesUnderAParentKeepTheTemplatesWorldPlacementAlsoWhenGrowing) {
    kv::SceneObject& shelf = w.Create("Shelf");
    shelf.Place().SetPosition({1, 0, 0});
    ObjectPooler<PooledCrate> pooler(crate, 1, &shelf.Place());
    ASSERT_EQ(shelf.ChildCount(), 1u);
    pooler.Get();
    PooledCrate& grown = pooler.Get();
    EXPECT_EQ(shelf.ChildCount(), 11u);
    for (size_t i = 0; i < shelf.ChildCount(); ++i) {
        kv::SceneObject& copy = shelf.Child(i);
        EXPECT_FALSE(copy.ActiveSelf());
        EXPECT_EQ(copy.Place().Position(), Vec3(5, 0, 0));
        // World x of 5 less the shelf's 1 gives local 4.
        EXPECT_EQ(copy.Place().LocalPosition(), Vec3(4, 0, 0));
    }
    EXPECT_EQ(grown.Owner().Parent(), &shelf);
}

}  // namespace
