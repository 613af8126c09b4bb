/*
 * Finds instances by box without testing each one, using a balanced tree whose branch rectangles
 * let a search skip whole subtrees. An insert walks down to a node of the wanted level; a full
 * node splits, and the new sibling may travel up until the root splits too. A removal drops nodes
 * left too thin and puts their branches back through the same insert path. Both searches share one
 * recursive walk and differ only in the rectangle test. The tree owns its nodes, while instances
 * are only pointed at.
 */
#include "runner/object/SpatialTree.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/run/InstanceQuery.h"

namespace {

using Branch = RTree::Branch;
using Node = RTree::Node;

constexpr int32_t kMax = RTree::kMaxBranches;
constexpr int32_t kMin = RTree::kMinBranches;

inline float Area(const TreeRect& r) { return (r.maxX - r.minX) * (r.maxY - r.minY); }

// A NaN coordinate on either side gives NaN: a rectangle with a NaN overlaps
// every query, so a branch above a box with NaN coordinates (from a save or a
// script) is always searched and the box is always found again.
inline float Lower(float a, float b) { return a != a || b != b ? a + b : std::min(a, b); }
inline float Upper(float a, float b) { return a != a || b != b ? a + b : std::max(a, b); }

inline TreeRect Combine(const TreeRect& a, const TreeRect& b) {
    return {Lower(a.minX, b.minX), Lower(a.minY, b.minY), Upper(a.maxX, b.maxX), Upper(a.maxY, b.maxY)};
}

inline bool Overlap(const TreeRect& a, const TreeRect& b) {
    // The test is written as a negation because a comparison with NaN is false: a NaN on either
    // side then counts as overlapping, where the direct form with <= would miss it.
    return !(a.minX > b.maxX || b.minX > a.maxX || a.minY > b.maxY || b.minY > a.maxY);
}

TreeRect NodeCover(const Node* node) {
    // The node must hold at least one branch, since the first rectangle is read before count is
    // looked at; Cover tests for an empty root itself.
    TreeRect r = node->branch[0].rect;
    for (int32_t i = 1; i < node->count; ++i) r = Combine(r, node->branch[i].rect);
    return r;
}

// The branch whose rectangle grows least to take rect; ties to the smaller
// area, then to the first examined.
int32_t PickBranch(const TreeRect& rect, const Node* node) {
    int32_t best = 0;
    float bestGrowth = 0;
    float bestArea = 0;
    for (int32_t i = 0; i < node->count; ++i) {
        const float area = Area(node->branch[i].rect);
        const float growth = Area(Combine(rect, node->branch[i].rect)) - area;
        // The first branch is taken without comparing; if its growth is NaN, it stays chosen, as
        // the later comparisons are false. With growths 5, 2, 2 and areas 9, 8, 4 the third branch
        // wins on area.
        if (i == 0 || growth < bestGrowth || (growth == bestGrowth && area < bestArea)) {
            best = i;
            bestGrowth = growth;
            bestArea = area;
        }
    }
    return best;
}

// Moves the node's last branch into slot i.
void Disconnect(Node* node, int32_t i) {
    node->branch[i] = node->branch[node->count - 1];
    --node->count;
}

template <typename Test>
bool SearchRec(const Node* node, const Test& test, int32_t* counter, RTree::Visitor visit, void* context) {
    if (node->level > 0) {
        for (int32_t i = 0; i < node->count; ++i) {
            if (test(node->branch[i].rect) && !SearchRec(node->branch[i].child, test, counter, visit, context)) {
                return false;
            }
        }
        return true;
    }
    for (int32_t i = 0; i < node->count; ++i) {
        if (!test(node->branch[i].rect)) continue;
        if (counter != nullptr) ++*counter;
        // The entry is counted before the visit, so the one that stops the search is in the count.
        // The loop reads the node as it goes, which is why a visitor must not insert or remove
        // entries here.
        if (!visit(node->branch[i].instance, context)) return false;
    }
    return true;
}

}  // namespace

RTree::RTree() {
    m_root = NewNode();
    m_root->level = 0;
}

RTree::~RTree() {
    for (int32_t i = 0; i < m_blockCount; ++i) Memory_Free(m_blocks[i], 0);
    Memory_Free(m_blocks, 0);
}

RTree::Node* RTree::NewNode() {
    Node* node;
    if (m_free != nullptr) {
        node = m_free;
        // The link lies over the first bytes of the node, so it has to be read before count is set
        // below.
        memcpy(&m_free, node, sizeof(Node*));
    } else {
        // m_usedInNewest starts at kPoolBlock, so the first request in a new tree allocates a
        // block. When the pointer array grows (8, 16, 32 entries) the blocks stay where they are,
        // so Node pointers held elsewhere remain valid.
        if (m_usedInNewest == kPoolBlock) {
            if (m_blockCount == m_blockCapacity) {
                m_blockCapacity = m_blockCapacity == 0 ? 8 : m_blockCapacity * 2;
                auto** blocks = static_cast<Node**>(
                    Memory_Alloc(sizeof(Node*) * size_t(m_blockCapacity), __FILE__, __LINE__, false));
                if (m_blockCount > 0) memcpy(blocks, m_blocks, sizeof(Node*) * size_t(m_blockCount));
                Memory_Free(m_blocks, 0);
                m_blocks = blocks;
            }
            m_blocks[m_blockCount++] =
                static_cast<Node*>(Memory_Alloc(sizeof(Node) * kPoolBlock, __FILE__, __LINE__, false));
            m_usedInNewest = 0;
        }
        node = &m_blocks[m_blockCount - 1][m_usedInNewest++];
    }
    node->count = 0;
    node->level = -1;
    return node;
}

void RTree::FreeNode(Node* node) {
    memcpy(node, &m_free, sizeof(Node*));
    m_free = node;
}

TreeRect RTree::Cover() const {
    if (m_root->count == 0) return {0, 0, 0, 0};
    return NodeCover(m_root);
}

void RTree::Insert(const TreeRect& rect, CInstance* inst) {
    Branch b;
    b.rect = rect;
    b.instance = inst;
    m_touched = true;
    InsertAtLevel(b, 0);
    // Counted here and not in InsertAtLevel, because Remove puts branches back through
    // InsertAtLevel and those entries are in the count already.
    ++m_count;
}

// level is the level of the node that takes the branch: 0 for an instance, higher when Remove puts
// back a whole subtree, whose top must stay one level below its holder. The root must be at that
// level or above.
void RTree::InsertAtLevel(const Branch& branch, int32_t level) {
    Node* sibling = nullptr;
    if (!InsertRec(branch, m_root, &sibling, level)) return;
    // The root split: a new root one level higher takes both halves.
    Node* root = NewNode();
    root->level = m_root->level + 1;
    Branch b;
    b.rect = NodeCover(m_root);
    b.child = m_root;
    root->branch[root->count++] = b;
    b.rect = NodeCover(sibling);
    b.child = sibling;
    root->branch[root->count++] = b;
    m_root = root;
}

// True when node split (the new sibling in *newNode).
bool RTree::InsertRec(const Branch& branch, Node* node, Node** newNode, int32_t level) {
    if (node->level > level) {
        const int32_t i = PickBranch(branch.rect, node);
        Node* other = nullptr;
        if (!InsertRec(branch, node->branch[i].child, &other, level)) {
            node->branch[i].rect = Combine(branch.rect, node->branch[i].rect);
            return false;
        }
        node->branch[i].rect = NodeCover(node->branch[i].child);
        Branch b;
        b.child = other;
        b.rect = NodeCover(other);
        return AddBranch(b, node, newNode);
    }
    return AddBranch(branch, node, newNode);
}

bool RTree::AddBranch(const Branch& branch, Node* node, Node** newNode) {
    if (node->count < kMax) {
        node->branch[node->count++] = branch;
        return false;
    }
    SplitNode(node, branch, newNode);
    return true;
}

// The quadratic split of a full node plus one branch: group 0 stays in node,
// group 1 goes to a new node of the same level.
void RTree::SplitNode(Node* node, const Branch& extra, Node** newNode) {
    constexpr int32_t kTotal = kMax + 1;
    Branch all[kTotal];
    for (int32_t i = 0; i < kMax; ++i) all[i] = node->branch[i];
    all[kMax] = extra;
    float area[kTotal];
    for (int32_t i = 0; i < kTotal; ++i) area[i] = Area(all[i].rect);

    int32_t group[kTotal];
    for (int32_t& g : group) g = -1;
    int32_t count[2] = {0, 0};
    TreeRect cover[2];
    float coverArea[2];
    auto classify = [&](int32_t i, int32_t g) {
        group[i] = g;
        cover[g] = count[g] == 0 ? all[i].rect : Combine(all[i].rect, cover[g]);
        coverArea[g] = Area(cover[g]);
        ++count[g];
    };

    // Seeds: the pair wasting the most area; the first in index order wins ties.
    int32_t seed0 = 0;
    int32_t seed1 = 1;
    float worst = 0;
    bool first = true;
    for (int32_t a = 0; a < kTotal - 1; ++a) {
        for (int32_t b = a + 1; b < kTotal; ++b) {
            const float waste = Area(Combine(all[a].rect, all[b].rect)) - area[a] - area[b];
            // The first pair is taken whatever its waste, which may be negative: two equal boxes
            // of area 4 waste 4 - 4 - 4 = -4, below the starting 0. A NaN waste in the first pair
            // keeps that pair, as no later one compares greater.
            if (first || waste > worst) {
                worst = waste;
                seed0 = a;
                seed1 = b;
                first = false;
            }
        }
    }
    classify(seed0, 0);
    classify(seed1, 1);

    // A group may take at most 5 of the 7 branches here, so that 2 are left for the other. If
    // group 0 reaches 5 while group 1 has 1, the loop ends and the unassigned branch goes to group
    // 1 below, giving 5 and 2.
    while (count[0] + count[1] < kTotal && count[0] < kTotal - kMin && count[1] < kTotal - kMin) {
        float biggest = -1;
        int32_t chosen = -1;
        int32_t better = 0;
        for (int32_t i = 0; i < kTotal; ++i) {
            if (group[i] >= 0) continue;
            const float g0 = Area(Combine(all[i].rect, cover[0])) - coverArea[0];
            const float g1 = Area(Combine(all[i].rect, cover[1])) - coverArea[1];
            float diff = g1 - g0;
            // A box with NaN coordinates grows neither group by a number: it
            // counts as no preference, so every branch is still assigned.
            if (diff != diff) diff = 0;
            int32_t g = 0;
            if (diff < 0) {
                g = 1;
                diff = -diff;
            }
            if (diff > biggest) {
                biggest = diff;
                chosen = i;
                better = g;
            } else if (diff == biggest && count[g] < count[better]) {
                chosen = i;
                better = g;
            }
        }
        classify(chosen, better);
    }
    if (count[0] + count[1] < kTotal) {
        const int32_t rest = count[0] >= kTotal - kMin ? 1 : 0;
        for (int32_t i = 0; i < kTotal; ++i) {
            if (group[i] < 0) classify(i, rest);
        }
    }

    Node* sibling = NewNode();
    sibling->level = node->level;
    node->count = 0;
    for (int32_t i = 0; i < kTotal; ++i) {
        Node* to = group[i] == 0 ? node : sibling;
        to->branch[to->count++] = all[i];
    }
    *newNode = sibling;
}

bool RTree::Remove(const TreeRect& rect, CInstance* inst) {
    std::vector<Node*> reinsert;  // children left with too few branches
    if (RemoveRec(rect, inst, m_root, &reinsert)) return true;
    --m_count;
    // Children are listed from the bottom up, and their branches go back at the level they came
    // from; the root is lowered only afterwards, so it stays above those levels. Each node is
    // freed after its last branch is back, or an insert could reuse it while it is being read.
    for (Node* node : reinsert) {
        for (int32_t i = 0; i < node->count; ++i) InsertAtLevel(node->branch[i], node->level);
        FreeNode(node);
    }
    if (m_root->count == 1 && m_root->level > 0) {
        Node* old = m_root;
        m_root = old->branch[0].child;
        FreeNode(old);
    }
    return false;
}

// True when not found under node. A child left with fewer than kMinBranches
// leaves its parent and goes on the reinsert list.
bool RTree::RemoveRec(const TreeRect& rect, CInstance* inst, Node* node, std::vector<Node*>* reinsert) {
    if (node->level > 0) {
        for (int32_t i = 0; i < node->count; ++i) {
            if (!Overlap(rect, node->branch[i].rect)) continue;
            Node* child = node->branch[i].child;
            // Sibling rectangles may overlap, so the instance can be under a later branch although
            // this one overlapped as well.
            if (RemoveRec(rect, inst, child, reinsert)) continue;
            if (child->count >= kMin) {
                node->branch[i].rect = NodeCover(child);
            } else {
                reinsert->push_back(child);
                Disconnect(node, i);
            }
            return false;
        }
        return true;
    }
    for (int32_t i = 0; i < node->count; ++i) {
        // Only the pointer is compared: rect serves to choose branches on the way down, so it
        // should overlap the box the instance was inserted with. With duplicates, one entry is
        // removed.
        if (node->branch[i].instance == inst) {
            Disconnect(node, i);
            return false;
        }
    }
    return true;
}

bool RTree::Search(const TreeRect& rect, int32_t* counter, Visitor visit, void* context) const {
    return SearchRec(
        m_root, [&rect](const TreeRect& r) { return Overlap(rect, r); }, counter, visit, context);
}

bool RTree::SearchLine(float x1, float y1, float x2, float y2, int32_t* counter, Visitor visit,
                       void* context) const {
    // The line test takes the segment with its start leftmost.
    if (x2 < x1) {
        // The ends are swapped together, so the segment stays the same: (10, 0) to (4, 6) becomes
        // (4, 6) to (10, 0), which gives the differences 6 and -6 below.
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const QueryLine line{x1, y1, x2 - x1, y2 - y1};
    auto crosses = [&line](const TreeRect& r) {
        return Rect_IntersectsLine(line, QueryRect{r.minX, r.minY, r.maxX, r.maxY});
    };
    return SearchRec(m_root, crosses, counter, visit, context);
}
