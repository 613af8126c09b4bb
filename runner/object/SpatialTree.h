// An R-tree of instance boxes (Guttman's tree with the quadratic split): the
// spatial index through which collision queries and the collision pass find
// nearby instances.
//
// Invariants:
// - Every node holds between kMinBranches and kMaxBranches branches, except
//   the root, which may hold fewer; leaves have level 0 and each parent is one
//   level above its children.
// - A branch's rectangle covers every rectangle below it.
// - Nodes come from blocks of kPoolBlock nodes; released nodes go to a free
//   list and blocks are returned only when the tree is deleted.
//
// Rectangles are closed: two overlap unless one's min is greater than the
// other's max on some axis; a rectangle with a NaN coordinate overlaps every
// other, and a branch above it keeps the NaN. Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

class CInstance;

struct TreeRect {
    float minX, minY, maxX, maxY;
};

class RTree {
public:
    static constexpr int32_t kMaxBranches = 6;
    static constexpr int32_t kMinBranches = 2;
    // Nodes per pool block: enough for a few thousand instances per block.
    static constexpr int32_t kPoolBlock = 1024;

    struct Node;
    struct Branch {
        TreeRect rect;
        union {
            Node* child;         // internal nodes
            CInstance* instance; // leaves
        };
    };
    struct Node {
        int32_t count;  // branches in use
        int32_t level;  // 0 leaf; -1 while fresh from the pool
        Branch branch[kMaxBranches];
    };

    // Visits one entry; false stops the search.
    using Visitor = bool (*)(CInstance* inst, void* context);

    RTree();
    ~RTree();
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    void Insert(const TreeRect& rect, CInstance* inst);
    // True when the instance was not found under branches overlapping rect,
    // false after removing it.
    bool Remove(const TreeRect& rect, CInstance* inst);
    // Visits every entry overlapping rect, counting each in *counter. False
    // when a visitor stopped the search.
    bool Search(const TreeRect& rect, int32_t* counter, Visitor visit, void* context) const;
    // The same over the nodes and entries whose boxes the line from (x1, y1)
    // to (x2, y2) may touch (Rect_IntersectsLine: a box's right and bottom
    // edges reach one unit further, its left and top edges do not).
    bool SearchLine(float x1, float y1, float x2, float y2, int32_t* counter, Visitor visit, void* context) const;

    // The rectangle covering the whole tree (an empty root gives zeros).
    TreeRect Cover() const;
    const Node* Root() const { return m_root; }
    int32_t RootLevel() const { return m_root->level; }
    // Instances the tree holds.
    int32_t Count() const { return m_count; }
    // No instance has ever entered the tree: it is as a new tree is.
    bool Untouched() const { return !m_touched; }

    bool beingSearched = false;  // set while the collision pass searches this tree

private:
    Node* NewNode();
    void FreeNode(Node* node);
    void InsertAtLevel(const Branch& branch, int32_t level);
    bool InsertRec(const Branch& branch, Node* node, Node** newNode, int32_t level);
    bool AddBranch(const Branch& branch, Node* node, Node** newNode);
    void SplitNode(Node* node, const Branch& branch, Node** newNode);
    bool RemoveRec(const TreeRect& rect, CInstance* inst, Node* node, std::vector<Node*>* reinsert);

    Node* m_root;
    Node** m_blocks = nullptr;   // pool blocks
    int32_t m_blockCount = 0;
    int32_t m_blockCapacity = 0;
    int32_t m_usedInNewest = kPoolBlock;  // nodes handed out of the newest block
    Node* m_free = nullptr;      // released nodes, linked through their first word
    int32_t m_count = 0;         // entries at level 0: inserted and not yet removed
    bool m_touched = false;      // an entry was inserted once
};
