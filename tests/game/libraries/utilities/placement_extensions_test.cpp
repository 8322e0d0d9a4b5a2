// PlacementExtensions: every direct child goes, at the end of the frame or at once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/libraries/utilities/placement_extensions.h"
#include "tests/support/test_world.h"

namespace {

using QuenlowGames::Extensions::PlacementExtensions;
using kv::test::Recorder;

// Compares two ways of emptying a parent: one leaves the children in place until the step ends,
// the other removes them before it returns. Recorders on the parent and its direct children write
// to a shared journal, and the tests read the OnDestroy lines from it in order.
class UtilitiesPlacementExtensions : public ::testing::Test {
protected:
    UtilitiesPlacementExtensions() : parent(w.Create("Parent")) {
        for (const char* tag : {"a", "b", "c"}) {
            kv::SceneObject& child = w.Create(tag, &parent.Place());
            child.AddComponent<Recorder>().tag = tag;
        }
        parent.Child(0).CreateChild("grandchild");
        parent.AddComponent<Recorder>().tag = "parent";
        // The journal is static, so lines from setup or earlier tests are dropped here.
        Recorder::journal.clear();
    }
    std::vector<std::string> Destroys() const {
        std::vector<std::string> out;
        for (const auto& line : Recorder::journal) {
            if (line.find("OnDestroy") != std::string::npos) out.push_back(line);
        }
        return out;
    }
    kv::test::TestWorld w;
    kv::SceneObject& parent;
};

TEST_F(UtilitiesPlacementExtensions, DestroyAllChildrenLeavesThemAliveUntilTheFrameEnds) {
    PlacementExtensions::DestroyAllChildren(parent.Place());
    EXPECT_EQ(parent.ChildCount(), 3u);
    EXPECT_TRUE(Destroys().empty());
    w.Step();
    EXPECT_EQ(Destroys(), (std::vector<std::string>{"a.OnDestroy", "b.OnDestroy", "c.OnDestroy"}));
    EXPECT_EQ(parent.ChildCount(), 0u);
}

TEST_F(UtilitiesPlacementExtensions, DestroyAllChildrenImmediateTakesEveryChildAtOnce) {
    // A child that takes its next sibling with it does not make the walk skip or repeat anyone.
    parent.Child(0).GetComponent<Recorder>()->onDestroy = [this](Recorder&) {
        // Runs while a is being destroyed and takes b, so the walk must cope with the child list
        // shrinking under it.
        if (parent.ChildCount() > 1) kv::DestroyNow(parent.Child(1));
    };
    PlacementExtensions::DestroyAllChildrenImmediate(parent.Place());
    EXPECT_EQ(parent.ChildCount(), 0u);
    // b appears once although both the callback and the walk could reach it.
    EXPECT_EQ(Destroys(), (std::vector<std::string>{"a.OnDestroy", "b.OnDestroy", "c.OnDestroy"}));
    EXPECT_TRUE(parent.IsAlive());
}

}  // namespace
