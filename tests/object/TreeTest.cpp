// The R-tree of instance boxes: splits, removal with reinsertion and root
// collapse, and searches that agree with a scan of every entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "runner/object/SpatialTree.h"

namespace {

// Entries are told apart by address only; the tree never reads them.
CInstance* Fake(intptr_t i) { return reinterpret_cast<CInstance*>((i + 1) * 16); }

bool Collect(CInstance* inst, void* context) {
    static_cast<std::vector<CInstance*>*>(context)->push_back(inst);
    return true;
}

std::vector<CInstance*> Found(const RTree& tree, const TreeRect& r) {
    std::vector<CInstance*> out;
    int32_t counter = 0;
    tree.Search(r, &counter, Collect, &out);
    EXPECT_EQ(counter, int32_t(out.size()));
    std::sort(out.begin(), out.end());
    return out;
}

bool Overlaps(const TreeRect& a, const TreeRect& b) {
    return !(a.minX > b.maxX || b.minX > a.maxX || a.minY > b.maxY || b.minY > a.maxY);
}

// Whether every node below the root holds between the least and the most
// branches a node may hold.
bool NodesFilled(const RTree::Node* node, bool root) {
    if (!root && (node->count < RTree::kMinBranches || node->count > RTree::kMaxBranches)) return false;
    if (node->level == 0) return true;
    for (int32_t i = 0; i < node->count; ++i) {
        if (!NodesFilled(node->branch[i].child, false)) return false;
    }
    return true;
}

}  // namespace

TEST(RTreeTest, SeventhEntrySplitsTheRootLeafIntoTwoLeaves) {
    RTree tree;
    for (int i = 0; i < 6; ++i) tree.Insert({float(i * 10), 0, float(i * 10 + 5), 5}, Fake(i));
    EXPECT_EQ(tree.RootLevel(), 0);
    tree.Insert({60, 0, 65, 5}, Fake(6));
    ASSERT_EQ(tree.RootLevel(), 1);
    const RTree::Node* root = tree.Root();
    ASSERT_EQ(root->count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(root->branch[i].child->level, 0);
        EXPECT_GE(root->branch[i].child->count, 2);
    }
    EXPECT_EQ(Found(tree, {-100, -100, 100, 100}).size(), 7u);
}

TEST(RTreeTest, RemovalReinsertsUnderfullNodesAndCollapsesTheRoot) {
    RTree tree;
    tree.Insert({0, 0, 1, 1}, Fake(0));
    EXPECT_FALSE(tree.Remove({0, 0, 1, 1}, Fake(0)));
    EXPECT_EQ(tree.RootLevel(), 0);
    EXPECT_EQ(tree.Root()->count, 0);
    EXPECT_TRUE(tree.Remove({0, 0, 1, 1}, Fake(0))) << "a missing entry is reported as not found";

    for (int i = 0; i < 7; ++i) tree.Insert({float(i * 10), 0, float(i * 10 + 5), 5}, Fake(i));
    ASSERT_EQ(tree.RootLevel(), 1);
    // Removing down to three entries leaves one leaf underfull; its entry goes
    // back in and the root with a single branch gives way to its child.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(tree.Remove({float(i * 10), 0, float(i * 10 + 5), 5}, Fake(i)));
    EXPECT_EQ(tree.RootLevel(), 0);
    EXPECT_EQ(Found(tree, {-100, -100, 100, 100}), (std::vector<CInstance*>{Fake(5), Fake(6)}));
}

TEST(RTreeTest, SearchesAgreeWithAScanThroughInsertsAndRemovals) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(0, 1000);
    std::uniform_real_distribution<float> size(0, 40);
    RTree tree;
    std::vector<TreeRect> rects(2000);
    std::vector<bool> present(rects.size(), false);
    for (size_t i = 0; i < rects.size(); ++i) {
        const float x = pos(rng), y = pos(rng);
        rects[i] = {x, y, x + size(rng), y + size(rng)};
        tree.Insert(rects[i], Fake(intptr_t(i)));
        present[i] = true;
    }
    for (size_t i = 0; i < rects.size(); i += 3) {
        // Every third entry leaves, half of them found only through the
        // whole-tree fallback a stale box needs.
        const TreeRect stale = {rects[i].minX + 500, rects[i].minY, rects[i].maxX + 500, rects[i].maxY};
        if (i % 2 == 0 || tree.Remove(stale, Fake(intptr_t(i)))) {
            EXPECT_FALSE(tree.Remove(i % 2 == 0 ? rects[i] : tree.Cover(), Fake(intptr_t(i))));
        }
        present[i] = false;
    }
    for (int q = 0; q < 200; ++q) {
        const float x = pos(rng), y = pos(rng);
        const TreeRect r = {x, y, x + size(rng) * 3, y + size(rng) * 3};
        std::vector<CInstance*> expected;
        for (size_t i = 0; i < rects.size(); ++i) {
            if (present[i] && Overlaps(r, rects[i])) expected.push_back(Fake(intptr_t(i)));
        }
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(Found(tree, r), expected) << "query " << q;
    }
}

TEST(RTreeTest, AVisitorCanStopTheSearch) {
    RTree tree;
    for (int i = 0; i < 20; ++i) tree.Insert({0, 0, 10, 10}, Fake(i));
    int32_t counter = 0;
    int seen = 0;
    const bool finished = tree.Search(
        {0, 0, 1, 1}, &counter, [](CInstance*, void* c) { return ++*static_cast<int*>(c) < 3; }, &seen);
    EXPECT_FALSE(finished);
    EXPECT_EQ(seen, 3);
}

TEST(RTreeTest, BoxesWithNaNCoordinatesSplitLikeAnyOther) {
    // A NaN coordinate (from a save or a script) makes every growth a NaN;
    // splits must still assign each branch to one of the two nodes.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    RTree tree;
    std::vector<CInstance*> all;
    for (int i = 0; i < 200; ++i) {
        const TreeRect r = i % 3 == 0 ? TreeRect{float(i), float(i), float(i + 4), float(i + 4)}
                                      : TreeRect{nan, float(i), nan, float(i + 4)};
        tree.Insert(r, Fake(i));
        all.push_back(Fake(i));
        ASSERT_TRUE(NodesFilled(tree.Root(), true)) << "after entry " << i;
    }
    std::sort(all.begin(), all.end());
    // A NaN box overlaps every query (no comparison with it is false), so a
    // search over everything finds each entry exactly once.
    EXPECT_EQ(Found(tree, {-1000, -1000, 1000, 1000}), all);
    for (int i = 0; i < 200; ++i) {
        const TreeRect r = i % 3 == 0 ? TreeRect{float(i), float(i), float(i + 4), float(i + 4)}
                                      : TreeRect{nan, float(i), nan, float(i + 4)};
        EXPECT_FALSE(tree.Remove(r, Fake(i))) << i;
    }
    EXPECT_EQ(tree.Root()->count, 0);
}

TEST(RTreeTest, ALineSearchMeetsTheBoxesTheLineTestAccepts) {
    // One box from (10, 10) to (20, 20): its right and bottom edges reach
    // one unit further, its left and top edges do not.
    RTree tree;
    tree.Insert({10, 10, 20, 20}, Fake(0));
    struct Case {
        const char* what;
        float x1, y1, x2, y2;
        bool met;
    };
    const Case cases[] = {
        {"vertical on the right edge", 20, 0, 20, 40, true},
        {"vertical on the right edge + 1", 21, 0, 21, 40, false},
        {"vertical just left of the left edge", 9.5f, 0, 9.5f, 40, false},
        {"horizontal just above the top edge", 0, 9.5f, 40, 9.5f, false},
        {"horizontal on the bottom edge + 1", 0, 21, 40, 21, false},
        {"diagonal through", 0, 0, 30, 30, true},
        {"diagonal through, drawn from its right end", 30, 30, 0, 0, true},
        {"right to left above the corner", 30, -5, 0, 0, false},
    };
    for (const Case& c : cases) {
        std::vector<CInstance*> out;
        int32_t counter = 0;
        tree.SearchLine(c.x1, c.y1, c.x2, c.y2, &counter, Collect, &out);
        EXPECT_EQ(out.size(), c.met ? 1u : 0u) << c.what;
        EXPECT_EQ(counter, int32_t(out.size())) << c.what;
    }
}
