// CollectionExtensions: picks that remove the first element equal to the one picked.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/math/random.h"
#include "game/libraries/utilities/collection_extensions.h"

namespace {

using QuenlowGames::Extensions::CollectionExtensions;

/// Equal by key only, so that a test can tell which of two equal elements went.
struct Tagged {
    char key;
    int tag;
    bool operator==(const Tagged& o) const { return key == o.key; }
};

// Comparing the lists directly would not do, since {'A', 0} and {'A', 2} are equal to each other.
// The tags show which element is left.
std::vector<int> Tags(const std::vector<Tagged>& list) {
    std::vector<int> out;
    for (const Tagged& t : list) out.push_back(t.tag);
    return out;
}

// The value comes from the end, but the removal looks for an equal element from the front. Pop
// returns {'A', 2}, the search meets {'A', 0} first, and tags 1 and 2 remain.
TEST(UtilitiesCollectionExtensions, PopTakesTheLastButRemovesTheFirstEqualElement) {
    std::vector<Tagged> list = {{'A', 0}, {'B', 1}, {'A', 2}};
    const Tagged popped = CollectionExtensions::Pop(list);
    EXPECT_EQ(popped.key, 'A');
    EXPECT_EQ(popped.tag, 2);
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 2}));  // (B, A): the earlier A went
}

TEST(UtilitiesCollectionExtensions, DequeueTakesTheFirst) {
    std::vector<Tagged> list = {{'A', 0}, {'B', 1}, {'A', 2}};
    EXPECT_EQ(CollectionExtensions::Dequeue(list).tag, 0);
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 2}));

    // Pointers are equal by address, so taking &x leaves &y without either int being looked at.
    int x = 1, y = 2;
    std::vector<int*> pointers = {&x, &y};
    EXPECT_EQ(CollectionExtensions::Dequeue(pointers), &x);
    EXPECT_EQ(pointers, (std::vector<int*>{&y}));
}

TEST(UtilitiesCollectionExtensions, GetRandomReachesEveryIndexAndRemovesOnlyWhenAsked) {
    // A fixed seed makes the sequence of draws repeatable, so the counts checked below cannot vary
    // from run to run.
    kv::Random::Seed(7);
    const std::vector<int> list = {10, 20, 30};
    std::vector<int> hits(3, 0);
    for (int i = 0; i < 600; ++i) {
        const int v = CollectionExtensions::GetRandom(list);
        ASSERT_TRUE(v == 10 || v == 20 || v == 30) << v;
        // Maps 10, 20 and 30 to 0, 1 and 2. The assertion above must come first, as a stray value
        // such as 0 would give -1 and index far outside hits.
        ++hits[static_cast<size_t>(v / 10 - 1)];
    }
    for (int h : hits) EXPECT_GT(h, 150);  // roughly uniform: 200 expected each

    std::vector<int> kept = {10, 20, 30};
    CollectionExtensions::GetRandom(kept, false);
    EXPECT_EQ(kept, (std::vector<int>{10, 20, 30}));

    // The repeated 1 matters here: if index 2 is drawn, the 1 at index 0 goes and {2, 1} remains,
    // while drawing the 2 leaves {1, 1}.
    std::vector<int> shrinking = {1, 2, 1};
    const int taken = CollectionExtensions::GetRandom(shrinking, true);
    ASSERT_EQ(shrinking.size(), 2u);
    std::vector<int> expected = {1, 2, 1};
    // Applies the same rule by hand, since std::find also stops at the first equal element. This
    // way the check holds whichever index was drawn.
    expected.erase(std::find(expected.begin(), expected.end(), taken));
    EXPECT_EQ(shrinking, expected);
}

// Both forms of GetRandom are tried, so the empty list has to be caught whether or not a removal
// is asked for.
TEST(UtilitiesCollectionExtensions, EmptyListFailsWithAnIndexError) {
    std::vector<int> empty;
    EXPECT_THROW(CollectionExtensions::Dequeue(empty), std::out_of_range);
    EXPECT_THROW(CollectionExtensions::Pop(empty), std::out_of_range);
    EXPECT_THROW(CollectionExtensions::GetRandom(empty), std::out_of_range);
    EXPECT_THROW(CollectionExtensions::GetRandom(empty, true), std::out_of_range);
}

}  // namespace
