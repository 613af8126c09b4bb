/*
 * Keeps track of which instances touch which, both for one-off shape and placement queries and for
 * the collision events of each frame. A moved instance waits on an intrusive dirty list until a
 * flush recomputes its box and its tree entry. A query is a Query record on the caller's stack:
 * SearchDirect walks instance lists with it, SearchTree walks one tree, and both hand their
 * candidates to Consider. The per-frame pass searches the trees for the instances on the check
 * list, collects pairs, and runs events after the searches are over, so that event code does not
 * change a tree while it is walked. The trees, the list heads and the rollback flag are global
 * state shared by all of this.
 */
#include "runner/object/Collision.h"

#include <math.h>

#include <algorithm>

#include "runner/code/VM_Exec.h"
#include "runner/debug/Profiler.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_BBox.h"
#include "runner/object/Instance_Iterator.h"
#include "runner/object/Instance_RegionIndex.h"
#include "runner/object/Object_Class.h"
#include "runner/object/SpatialTree.h"
#include "runner/room/Room.h"
#include "runner/sprite/SpriteMask.h"

// Because kInstInTree is part of the mask, inserting the same instance on demand a second time
// does nothing.
uint32_t g_TreeExclusionMask = kInstDestroyed | kInstDeactivated | kInstInTree | kInstDestroyPending;
bool g_CollisionRollbackActive = false;
bool g_AllObjectsSpatial = false;
int32_t g_CollisionPassStamp = 0;
CInstance* g_CollisionDirtyHead = nullptr;

namespace {

constexpr int32_t kTreeCount = 3;
// These bits, not the links, tell whether an instance is on a list: the sole member of a list has
// null links on both sides, just like an instance on no list.
constexpr uint8_t kOnDirtyList = 0x1;
constexpr uint8_t kOnCheckList = 0x2;

RTree* g_trees[kTreeCount] = {nullptr, nullptr, nullptr};
CInstance* g_checkHead = nullptr;

// ---- the intrusive lists ----

void DirtyUnlink(CInstance* inst) {
    // Unlinking an instance that is not on the list is allowed and does nothing; without this test
    // its null dirtyPrevious would be taken for the head position and the list would be lost.
    if ((inst->collisionLists & kOnDirtyList) == 0) return;
    if (inst->dirtyPrevious != nullptr) {
        inst->dirtyPrevious->dirtyNext = inst->dirtyNext;
    } else {
        g_CollisionDirtyHead = inst->dirtyNext;
    }
    if (inst->dirtyNext != nullptr) inst->dirtyNext->dirtyPrevious = inst->dirtyPrevious;
    inst->dirtyNext = inst->dirtyPrevious = nullptr;
    inst->collisionLists &= ~kOnDirtyList;
}

void DirtyPushHead(CInstance* inst) {
    // An instance marked twice is moved to the head, not linked twice, so the list holds it once
    // at most.
    DirtyUnlink(inst);
    inst->dirtyNext = g_CollisionDirtyHead;
    inst->dirtyPrevious = nullptr;
    if (g_CollisionDirtyHead != nullptr) g_CollisionDirtyHead->dirtyPrevious = inst;
    g_CollisionDirtyHead = inst;
    inst->collisionLists |= kOnDirtyList;
}

// Works like DirtyUnlink, on links and a bit of its own, so an instance can be on both lists at
// the same time.
void CheckUnlink(CInstance* inst) {
    if ((inst->collisionLists & kOnCheckList) == 0) return;
    if (inst->checkPrevious != nullptr) {
        inst->checkPrevious->checkNext = inst->checkNext;
    } else {
        g_checkHead = inst->checkNext;
    }
    if (inst->checkNext != nullptr) inst->checkNext->checkPrevious = inst->checkPrevious;
    inst->checkNext = inst->checkPrevious = nullptr;
    inst->collisionLists &= ~kOnCheckList;
}

void CheckPushHead(CInstance* inst) {
    CheckUnlink(inst);
    inst->checkNext = g_checkHead;
    inst->checkPrevious = nullptr;
    if (g_checkHead != nullptr) g_checkHead->checkPrevious = inst;
    g_checkHead = inst;
    inst->collisionLists |= kOnCheckList;
}

void EmptyLists() {
    while (g_CollisionDirtyHead != nullptr) DirtyUnlink(g_CollisionDirtyHead);
    while (g_checkHead != nullptr) CheckUnlink(g_checkHead);
}

// Orders the corners so that minimum comes before maximum, since callers may pass them swapped and
// a box may be mirrored: (10, 5, 2, 8) becomes (2, 5, 10, 8).
TreeRect Normalised(float l, float t, float r, float b) {
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

void DeleteTrees() {
    for (RTree*& tree : g_trees) {
        delete tree;
        tree = nullptr;
    }
}

// Every tree new and empty. One no instance ever entered stays: it is as a new
// one, and rooms made and freed by the hundred (a package's load and its end)
// each renewed all three, a pool block of nodes apiece.
void RenewTrees() {
    for (RTree*& tree : g_trees) {
        // An untouched tree whose search flag is still set is replaced as well, because
        // UpdateInTree ignores a tree with that flag.
        if (tree != nullptr && tree->Untouched() && !tree->beingSearched) continue;
        delete tree;
        tree = new RTree();
    }
}

// Removes inst from tree under rect, else under the whole tree's cover.
void RemoveFromTree(RTree* tree, const TreeRect& rect, CInstance* inst) {
    // Remove answers true when it found no entry under rect. The box may have changed since the
    // entry was made, so the second try covers the whole tree, slower but independent of the box.
    if (tree->Remove(rect, inst)) tree->Remove(tree->Cover(), inst);
}

bool HasSpriteOrMask(const CInstance* inst) { return inst->spriteIndex >= 0 || inst->maskIndex >= 0; }

// ---- queries ----

enum class ShapeKind { Point, Ellipse, Line, Rectangle, Place, PlaceSolid, Position };

// Travels as the context pointer of the tree search. With hits set, each match is appended and
// found stays null; without it, found takes the first match and the search ends.
struct Query {
    ShapeKind kind;
    float x1, y1, x2, y2;
    bool precise;
    CInstance* placed;      // the placed instance (place shapes)
    CInstance* exclude;     // left out of the hits, or null
    int32_t category;       // -1: every category
    int32_t target;         // -3 or an object index when filtering tree entries
    std::vector<CInstance*>* hits;
    CInstance* found;
};

// The two place shapes ignore the coordinates, because the placed instance already stands at the
// position in question. Position differs from Point in forcing the precise test.
bool ShapeHits(const Query& q, CInstance* inst) {
    switch (q.kind) {
        case ShapeKind::Point:
            return inst->CollidePoint(q.x1, q.y1, q.precise);
        case ShapeKind::Position:
            return inst->CollidePoint(q.x1, q.y1, true);
        case ShapeKind::Ellipse:
            return inst->CollideEllipse(q.x1, q.y1, q.x2, q.y2, q.precise);
        case ShapeKind::Line:
            return inst->CollideLine(q.x1, q.y1, q.x2, q.y2, q.precise);
        case ShapeKind::Rectangle:
            return inst->CollideRectangle(q.x1, q.y1, q.x2, q.y2, q.precise);
        case ShapeKind::Place:
            return q.placed->CollideInstance(inst, true);
        case ShapeKind::PlaceSolid:
            return (inst->instanceFlags & kInstSolid) != 0 && q.placed->CollideInstance(inst, true);
    }
    return false;
}

// One candidate: false ends a single-result search at its hit.
bool Consider(Query* q, CInstance* inst) {
    // True means "go on", so an instance that is not live, is excluded or is the asker itself is
    // passed over without ending the search.
    if (!inst->IsLive() || inst == q->exclude || inst == q->placed) return true;
    // In a direct search this stands in for the choice of tree, since the instance lists mix all
    // categories.
    if (q->category >= 0 && Collision_TreeIndex(inst) != q->category) return true;
    if (!ShapeHits(*q, inst)) return true;
    if (q->hits != nullptr) {
        q->hits->push_back(inst);
        return true;
    }
    q->found = inst;
    return false;
}

// The target's range picks the list: kTargetAll walks the room's active instances, an id names one
// instance, and an object index walks the object with its descendants. Other negative values match
// no branch and leave the query without a hit.
void SearchDirect(Query* q, int32_t target) {
    if (target == kTargetAll) {
        if (CurrentRoom == nullptr) return;
        for (CInstance* inst = CurrentRoom->activeHead; inst != nullptr;) {
            CInstance* next = inst->roomNext;
            if (!Consider(q, inst)) return;
            inst = next;
        }
    } else if (target >= kFirstInstanceIdTarget) {
        CInstance* inst = Instance_FindById(target);
        if (inst != nullptr) Consider(q, inst);
    } else if (target >= 0) {
        CObject* object = Object_FindByIndex(target);
        if (object == nullptr) return;
        for (SLinkedListNode* node = object->instancesRecursive.head; node != nullptr;) {
            SLinkedListNode* next = node->next;
            if (!Consider(q, node->instance)) return;
            node = next;
        }
    }
}

bool VisitTreeEntry(CInstance* inst, void* context) {
    auto* q = static_cast<Query*>(context);
    // A tree mixes the instances of many objects, so the target is filtered here, before the
    // costlier shape test.
    if (q->target != kTargetAll && !Instance_IsA(inst, q->target)) return true;
    // The shape tests refresh a stale box, but the tree must not change under
    // the search: the entry moves at the next flush.
    if ((inst->instanceFlags & kInstBoxDirty) != 0) DirtyPushHead(inst);
    return Consider(q, inst);
}

// The search through the asker's tree where the target allows it.
void SearchTree(Query* q, int32_t target, int32_t treeIndex, const TreeRect& rect, bool line) {
    // Boxes are brought up to date first, because afterwards the tree is marked as being searched
    // and UpdateInTree leaves its entries alone.
    Collision_FlushDirtyBoxes();
    const int32_t how = Collision_PrepareTree(target);
    if (how < 0) return;
    if (how == 2) {
        SearchDirect(q, target);
        return;
    }
    // VisitTreeEntry reads the target from the query; SearchDirect takes it as an argument, so it
    // is not needed before this point.
    q->target = target;
    RTree* tree = Collision_GetTree(treeIndex);
    int32_t counter = 0;
    // While this is set, a box refreshed by a shape test does not move its entry, which would
    // restructure the tree under the running search. It must be cleared afterwards, or later
    // updates of this tree would be skipped.
    tree->beingSearched = true;
    if (line) {
        // Takes the raw end points and not rect, since ordering the corners can turn the line: (0,
        // 10) to (10, 0) would become (0, 0) to (10, 10), the other diagonal.
        tree->SearchLine(q->x1, q->y1, q->x2, q->y2, &counter, VisitTreeEntry, q);
    } else {
        tree->Search(rect, &counter, VisitTreeEntry, q);
    }
    tree->beingSearched = false;
}

Query MakeQuery(ShapeKind kind, float x1, float y1, float x2, float y2, bool precise, CInstance* exclude,
                int32_t category, std::vector<CInstance*>* hits) {
    Query q;
    q.kind = kind;
    q.x1 = x1;
    q.y1 = y1;
    q.x2 = x2;
    q.y2 = y2;
    q.precise = precise;
    q.placed = nullptr;
    q.exclude = exclude;
    q.category = category;
    q.target = kTargetAll;
    q.hits = hits;
    q.found = nullptr;
    return q;
}

// Saves an instance's position and box, and puts them back.
struct PlacedState {
    CInstance* inst;
    float x, y;
    float box[4];
    uint32_t boxFlags;

    PlacedState(CInstance* i, float nx, float ny) : inst(i) {
        // The box is refreshed before it is saved, so that what the destructor puts back belongs
        // to the old position.
        inst->RefreshBoundingBox(true);
        x = inst->x;
        y = inst->y;
        box[0] = inst->bboxLeft;
        box[1] = inst->bboxTop;
        box[2] = inst->bboxRight;
        box[3] = inst->bboxBottom;
        boxFlags = inst->instanceFlags & (kInstBoxDirty | kInstPrecise);
        // The coordinates are assigned directly, without MarkMoved, so this step does not put the
        // instance on the dirty list with its temporary position.
        inst->x = nx;
        inst->y = ny;
        inst->ComputeBoundingBox(false);
    }
    // Runs on leaving the scope of the search, so the instance is back in place whichever way the
    // search ended.
    ~PlacedState() {
        inst->x = x;
        inst->y = y;
        inst->bboxLeft = box[0];
        inst->bboxTop = box[1];
        inst->bboxRight = box[2];
        inst->bboxBottom = box[3];
        // Restores the two box flags alone; any other flag that changed during the search, such as
        // kInstInTree, keeps its new value.
        inst->instanceFlags = (inst->instanceFlags & ~(kInstBoxDirty | kInstPrecise)) | boxFlags;
    }
};

CInstance* PlaceSearch(CInstance* inst, float x, float y, int32_t target, ShapeKind kind, bool direct,
                       std::vector<CInstance*>* hits) {
    // The asker must be off the dirty list while it stands at (x, y): the
    // flush of the tree search would otherwise move its tree entry there.
    Collision_FlushDirtyBoxes();
    // The first search of a target puts its instances into the tree: that
    // happens before the asker moves to (x, y), so the asker goes in with
    // its own box and not with the one it has only while it is placed.
    if (!direct) Collision_PrepareTree(target);
    // Lives until the function returns, so the box read for the search rectangle below is the one
    // at (x, y).
    PlacedState placed(inst, x, y);
    // The asker's own layer category limits the hits, in the tree search as in the direct one.
    Query q = MakeQuery(kind, 0, 0, 0, 0, true, inst, Collision_TreeIndex(inst), hits);
    q.placed = inst;
    if (direct) {
        SearchDirect(&q, target);
    } else {
        SearchTree(&q, target, q.category,
                   Normalised(inst->bboxLeft, inst->bboxTop, inst->bboxRight, inst->bboxBottom), false);
    }
    return q.found;
}

}  // namespace

// ---- instance upkeep ----

void CInstance::MarkMoved() {
    // The region index is told before the tests below, so it also learns of moves by instances
    // that no tree holds.
    RegionIndex_Touch(this);
    if (objectRecord == nullptr) return;
    // An instance that is not solid, and whose object neither takes part in a collision event nor
    // was asked for by a query, needs no tree entry, so its move costs no list work.
    if ((objectRecord->flags & (kObjectInCollisionEvent | kObjectSpatial)) == 0 && (instanceFlags & kInstSolid) == 0) {
        return;
    }
    DirtyPushHead(this);
    LinkCollisionCheck();
}

// Puts the instance among the searchers of the next collision pass. Being solid or asked for by a
// query is not enough: the object must take part in a collision event.
void CInstance::LinkCollisionCheck() {
    if (objectRecord != nullptr && (objectRecord->flags & kObjectInCollisionEvent) != 0) CheckPushHead(this);
}

// Recomputes the box at once where MarkMoved would leave it to the next flush.
void CInstance::RefreshCollisionState() {
    ComputeBoundingBox(true);
    LinkCollisionCheck();
}

// previousBox holds left, top, right and bottom as they were when the entry was made; the tree
// finds the entry by that rectangle, while the new entry uses the current box.
void CInstance::UpdateInTree(const float* previousBox) {
    if (objectRecord == nullptr) return;
    // An instance that is not live is not newly entered, but one that still has an entry goes on
    // to the tests below, so that the entry can follow its box.
    if ((instanceFlags & kInstInTree) == 0 && (instanceFlags & kInstNotLive) != 0) return;
    RTree* tree = Collision_GetTree(Collision_TreeIndex(this));
    // The entry stays as it is during a search; VisitTreeEntry puts a visited instance with a
    // stale box on the dirty list, so a later flush catches up.
    if (tree->beingSearched) return;
    const uint32_t of = objectRecord->flags;
    if ((of & kObjectCollidable) == 0) return;
    // Once a query has asked for all instances, the narrower conditions no longer matter and each
    // collidable object qualifies.
    if (!g_AllObjectsSpatial && (of & (kObjectInCollisionEvent | kObjectSpatial)) == 0 &&
        (instanceFlags & kInstSolid) == 0) {
        return;
    }
    if (g_CollisionRollbackActive && (instanceFlags & kInstManaged) != 0) return;
    if ((instanceFlags & kInstInTree) != 0) {
        RemoveFromTree(tree, Normalised(previousBox[0], previousBox[1], previousBox[2], previousBox[3]), this);
    }
    tree->Insert(Normalised(bboxLeft, bboxTop, bboxRight, bboxBottom), this);
    instanceFlags |= kInstInTree;
}

void CInstance::RemoveFromCollisionTree() {
    if ((instanceFlags & kInstInTree) != 0) {
        RTree* tree = Collision_GetTree(Collision_TreeIndex(this));
        RemoveFromTree(tree, Normalised(bboxLeft, bboxTop, bboxRight, bboxBottom), this);
        instanceFlags &= ~kInstInTree;
    }
    // Both lists are left even when the instance had no tree entry, because they hold plain
    // pointers that would outlive it.
    DirtyUnlink(this);
    CheckUnlink(this);
}

// ---- trees ----

int32_t Collision_TreeIndex(const CInstance* inst) {
    if (inst == nullptr) {
        // Self is no instance (a struct's method asking, say): the instance
        // whose bytecode is running decides the category.
        VMFrameView frame;
        if (VM_CurrentFrameView(&frame)) inst = Instance_From(frame.self);
        if (inst == nullptr) return 0;
    }
    // The GUI flag is tested first and wins if both flags are set.
    if ((inst->instanceFlags & kInstTreeGui) != 0) return 2;
    if ((inst->instanceFlags & kInstTreeOther) != 0) return 1;
    return 0;
}

RTree* Collision_GetTree(int32_t index) {
    // An index outside 0 to 2, such as the category -1, falls back to tree 0. With the creation
    // below, callers get a usable tree even after Collision_DeleteTrees.
    if (index < 0 || index >= kTreeCount) index = 0;
    if (g_trees[index] == nullptr) g_trees[index] = new RTree();
    return g_trees[index];
}

void Collision_FlushDirtyBoxes() {
    while (g_CollisionDirtyHead != nullptr) {
        CInstance* inst = g_CollisionDirtyHead;
        // Unlinked before the box is computed: the loop takes the head each time, so the list must
        // shrink, and an instance marked again meanwhile is kept for another round. Instances that
        // are not live are dropped without any computation.
        DirtyUnlink(inst);
        if (inst->IsLive()) inst->ComputeBoundingBox(true);
    }
}

void Collision_ResetTrees() {
    RegionIndex_Reset();
    RenewTrees();
    EmptyLists();
}

void Collision_DeleteTrees() {
    DeleteTrees();
    if (CurrentRoom == nullptr) return;
    for (CInstance* list : {CurrentRoom->activeHead, CurrentRoom->deactivatedHead}) {
        // With the flag cleared, RemoveFromCollisionTree skips its tree work and merely unlinks
        // the lists.
        for (CInstance* inst = list; inst != nullptr; inst = inst->roomNext) inst->instanceFlags &= ~kInstInTree;
    }
}

void Collision_ClearAllObjectsSpatial() { g_AllObjectsSpatial = false; }

// Starts from empty trees and lets each active instance of the room enter again. Without a current
// room the trees stay empty and the marks are left alone.
void Collision_RebuildTrees(bool clearMarks) {
    RegionIndex_Reset();
    RenewTrees();
    if (CurrentRoom == nullptr) return;
    if (clearMarks) Object_ClearSpatialMarks();
    for (CInstance* inst = CurrentRoom->activeHead; inst != nullptr; inst = inst->roomNext) {
        // The old entries went with the old trees, so the flag must go too, or the next update
        // would look for an entry that is not there. The dirty flag makes the box count as stale.
        inst->instanceFlags = (inst->instanceFlags & ~kInstInTree) | kInstBoxDirty;
        CObject* object = inst->objectRecord;
        if (object == nullptr) continue;
        if ((object->flags & (kObjectInCollisionEvent | kObjectSpatial)) != 0 ||
            (inst->instanceFlags & kInstSolid) != 0) {
            DirtyPushHead(inst);
            inst->LinkCollisionCheck();
        }
        if ((inst->instanceFlags & g_TreeExclusionMask) == 0 && (object->flags & kObjectCollidable) != 0) {
            inst->ComputeBoundingBox(true);
        }
    }
    for (CInstance* inst = CurrentRoom->deactivatedHead; inst != nullptr; inst = inst->roomNext) {
        // Deactivated instances are not entered, but their flag would otherwise claim an entry in
        // a tree that has been renewed.
        inst->instanceFlags &= ~kInstInTree;
    }
}

// Does not set kInstInTree; the caller must, as InsertOnDemand does, or the instance could be
// entered twice.
void Collision_InsertInstance(RTree* tree, float minX, float minY, float maxX, float maxY, CInstance* inst) {
    tree->Insert(Normalised(minX, minY, maxX, maxY), inst);
}

namespace {

// Inserts an instance that a query now wants in its tree.
void InsertOnDemand(CInstance* inst) {
    if ((inst->instanceFlags & g_TreeExclusionMask) != 0) return;
    if (inst->objectRecord == nullptr || (inst->objectRecord->flags & kObjectCollidable) == 0) return;
    // The box has to be current before it is read for the entry, since an instance outside the
    // trees may have moved without being put on the dirty list.
    inst->RefreshBoundingBox(false);
    Collision_InsertInstance(Collision_GetTree(Collision_TreeIndex(inst)), inst->bboxLeft, inst->bboxTop,
                             inst->bboxRight, inst->bboxBottom, inst);
    inst->instanceFlags |= kInstInTree;
}

}  // namespace

// Besides choosing the kind of search, this may insert instances into the trees, so it must run
// before a search starts and before an asker is placed elsewhere.
int32_t Collision_PrepareTree(int32_t target) {
    if (target >= kFirstInstanceIdTarget) return 2;
    // While rollback play runs, a managed object is tested one by one, its
    // instances being kept out of the trees; that is decided before its
    // instances are counted.
    CObject* object = Object_FindByIndex(target);
    if (g_CollisionRollbackActive && object != nullptr && (object->flags & kObjectManaged) != 0) return 2;
    if (target == kTargetAll) {
        if (!g_AllObjectsSpatial) {
            // Set once, so the walk over all objects is not repeated until the flag is cleared.
            g_AllObjectsSpatial = true;
            Object_ForEach(
                [](CObject* object, void*) {
                    // Objects that already have one of these flags are skipped, as their instances
                    // are kept in the trees anyway.
                    if ((object->flags & (kObjectInCollisionEvent | kObjectSpatial)) != 0) return;
                    object->SetSpatial();
                    // Uses the object's own instances and not the recursive list, because the walk
                    // visits descendants as objects in their own right.
                    for (SLinkedListNode* n = object->instances.head; n != nullptr; n = n->next) {
                        if (HasSpriteOrMask(n->instance)) InsertOnDemand(n->instance);
                    }
                },
                nullptr);
        }
        return 1;
    }
    if (object == nullptr || object->instancesRecursive.count == 0) return -1;
    const int32_t count = object->instancesRecursive.count;
    // An object with fewer instances than a tree holds is tested one by one.
    if (count < Collision_GetTree(0)->Count() || count < Collision_GetTree(1)->Count()) return 2;
    if ((object->flags & (kObjectInCollisionEvent | kObjectSpatial)) != 0 || g_AllObjectsSpatial) return 1;
    object->MarkSpatial();
    // Needed once, at the first tree query for the object: later moves reach the tree through
    // MarkMoved and the dirty list. Instances that already have an entry are passed over.
    for (SLinkedListNode* n = object->instancesRecursive.head; n != nullptr; n = n->next) InsertOnDemand(n->instance);
    return 1;
}

// ---- query cores ----

CInstance* Collision_QueryPoint(float x, float y, int32_t target, bool precise, CInstance* excludeSelf,
                                std::vector<CInstance*>* hits) {
    // Category -1 lets instances of all layers match. No flush is needed beforehand, since the
    // direct search uses no tree and the shape tests refresh stale boxes themselves.
    Query q = MakeQuery(ShapeKind::Point, x, y, x, y, precise, excludeSelf, -1, hits);
    SearchDirect(&q, target);
    return q.found;
}

CInstance* Collision_QueryEllipse(float x1, float y1, float x2, float y2, int32_t target, bool precise,
                                  CInstance* excludeSelf, std::vector<CInstance*>* hits) {
    Query q = MakeQuery(ShapeKind::Ellipse, x1, y1, x2, y2, precise, excludeSelf, -1, hits);
    SearchDirect(&q, target);
    return q.found;
}

CInstance* Collision_QueryLine(CInstance* asker, float x1, float y1, float x2, float y2, int32_t category,
                               int32_t target, bool precise, CInstance* excludeSelf, std::vector<CInstance*>* hits) {
    (void)asker;
    // The end points are stored in the order given, because the line search and the line test read
    // them from the query.
    Query q = MakeQuery(ShapeKind::Line, x1, y1, x2, y2, precise, excludeSelf, category, hits);
    SearchTree(&q, target, category, Normalised(x1, y1, x2, y2), true);
    return q.found;
}

CInstance* Collision_QueryRectangle(CInstance* asker, float x1, float y1, float x2, float y2, int32_t category,
                                    int32_t target, bool precise, CInstance* excludeSelf,
                                    std::vector<CInstance*>* hits) {
    (void)asker;
    Query q = MakeQuery(ShapeKind::Rectangle, x1, y1, x2, y2, precise, excludeSelf, category, hits);
    SearchTree(&q, target, category, Normalised(x1, y1, x2, y2), false);
    return q.found;
}

CInstance* Collision_QueryPosition(float x, float y, int32_t category, int32_t target,
                                   std::vector<CInstance*>* hits) {
    // Searches directly like the point query, but keeps to one category and leaves no instance
    // out.
    Query q = MakeQuery(ShapeKind::Position, x, y, x, y, true, nullptr, category, hits);
    SearchDirect(&q, target);
    return q.found;
}

CInstance* Instance_PlaceQuery(CInstance* inst, float x, float y, int32_t target, std::vector<CInstance*>* hits) {
    return PlaceSearch(inst, x, y, target, ShapeKind::Place, false, hits);
}

// Passes no hit list, so the search can stop at the first instance in the way.
bool Instance_PlaceEmpty(CInstance* inst, float x, float y, int32_t target) {
    return PlaceSearch(inst, x, y, target, ShapeKind::Place, false, nullptr) == nullptr;
}

bool Instance_PlaceFree(CInstance* inst, float x, float y) {
    // Searches directly during rollback play: managed instances are out of the trees then, and a
    // tree search for all targets would miss the solid ones among them.
    return PlaceSearch(inst, x, y, kTargetAll, ShapeKind::PlaceSolid, g_CollisionRollbackActive,
                       nullptr) == nullptr;
}

// ---- the collision pass ----

namespace {

struct PassPair {
    CInstance* a;
    CInstance* b;
};
std::vector<PassPair> g_pairs;  // emptied per pass, never shrunk

struct SearchState {
    CInstance* searcher;
};

// Returns true in every case, since the pass wants all partners of the searcher and not just the
// first.
bool CollectPair(CInstance* w, void* context) {
    CInstance* e = static_cast<SearchState*>(context)->searcher;
    // A stamped instance has already searched in this pass and recorded the pair from its side. If
    // A and B overlap and both are on the check list, A's search records (A, B), and B's search
    // then skips A.
    if (w == e || w->collisionPassStamp == g_CollisionPassStamp) return true;
    // During rollback play pairs with a managed side come from the scan of
    // the pair set alone; collected here too they would collide twice.
    if (g_CollisionRollbackActive && ((e->instanceFlags | w->instanceFlags) & kInstManaged) != 0) return true;
    // One side with a matching collision event is enough; DeliverPair offers the event to both.
    const bool eWants = e->objectRecord != nullptr && e->objectRecord->HasEvent(EVENT_COLLISION, w->objectIndex);
    const bool wWants = w->objectRecord != nullptr && w->objectRecord->HasEvent(EVENT_COLLISION, e->objectIndex);
    if (!eWants && !wWants) return true;
    // Doubles the room when full: from nothing to 64 pairs, then to 128.
    if (g_pairs.size() == g_pairs.capacity()) g_pairs.reserve(2 * std::max<size_t>(g_pairs.capacity(), 32));
    g_pairs.push_back({e, w});
    return true;
}

// The path position goes back along with the coordinates, or the next path step would start from
// the place the instance was just moved out of.
void MoveBack(CInstance* inst) {
    inst->SetPosition(inst->xPrevious, inst->yPrevious);
    if (inst->pathState != nullptr) inst->pathState->pathPosition = inst->pathState->pathPositionPrevious;
}

bool CollisionSpriteAnimates(const CInstance* inst) {
    SpriteMaskInfo s;
    return Instance_CollisionSprite(inst, &s) && s.frameCount > 1;
}

}  // namespace

namespace {

// 5c to 5e of a colliding pair: solid partners go back, both events run, and
// in the legacy mode solid partners move on and go back again if they still meet.
void DeliverPair(CInstance* a, CInstance* b, bool legacy, bool refreshBoxes) {
    // One solid partner is enough to send both back to their previous positions, before either
    // event runs, so the event code sees them apart.
    if (((a->instanceFlags | b->instanceFlags) & kInstSolid) != 0) {
        MoveBack(a);
        MoveBack(b);
    }
    Event_PerformOnInstance(a, b, EVENT_COLLISION, b->objectIndex);
    Event_PerformOnInstance(b, a, EVENT_COLLISION, a->objectIndex);
    // The flags are read again because the events may have changed them.
    if (legacy && ((a->instanceFlags | b->instanceFlags) & kInstSolid) != 0) {
        a->AdvancePath();
        b->AdvancePath();
        a->SetPosition(a->x + a->hSpeed, a->y + a->vSpeed);
        b->SetPosition(b->x + b->hSpeed, b->y + b->vSpeed);
        // Suppose a solid pair's member moved from 10 to 14 with hSpeed 4 and was set back to 10.
        // If its event left the speed alone, it tries 14 again and returns to 10 if the two still
        // meet; if the event set the speed to 0, it stays at 10.
        if (a->CollideInstance(b, refreshBoxes)) {
            MoveBack(a);
            MoveBack(b);
        }
    }
}

// Managed instances stay out of the trees during rollback play: their pairs
// are found by scanning the instances of every object pair of the collision
// pair set with a managed side, in the set's order (high index, then low).
void RollbackPairs(bool legacy) {
    for (int32_t p = 0; p < ObjectLists_PairCount(); ++p) {
        int32_t lowIndex = 0, highIndex = 0;
        ObjectLists_PairAt(p, &lowIndex, &highIndex);
        CObject* low = Object_FindByIndex(lowIndex);
        CObject* high = Object_FindByIndex(highIndex);
        if (low == nullptr || high == nullptr) continue;
        // Pairs with no managed side are left to the tree search, so the two ways do not deliver
        // the same pair twice.
        if (((low->flags | high->flags) & kObjectManaged) == 0) continue;
        for (SLinkedListNode* na = low->instances.head; na != nullptr; na = na->next) {
            for (SLinkedListNode* nb = high->instances.head; nb != nullptr; nb = nb->next) {
                CInstance* a = na->instance;
                CInstance* b = nb->instance;
                // Tested for each combination and not once per outer instance, as an event just
                // delivered may have ended either one.
                if (!a->IsLive() || !b->IsLive()) continue;
                if (a->CollideInstance(b, true)) DeliverPair(a, b, legacy, true);
            }
        }
    }
}

}  // namespace

void Collision_SetRollbackActive(bool active) {
    g_CollisionRollbackActive = active;
    // The flag and the mask must be set before the rebuild, which reads both to decide whether
    // managed instances get entries.
    if (active) {
        g_TreeExclusionMask |= kInstManaged;
    } else {
        g_TreeExclusionMask &= ~kInstManaged;
    }
    Collision_RebuildTrees(true);
}

void Events_Collisions() {
    const Profiler_EndMarker section(kProfileInternal, kProfileHandleCollision);
    g_pairs.clear();
    // The searches below use the stored boxes and entries, so pending moves must be worked in
    // first.
    Collision_FlushDirtyBoxes();

    std::vector<CInstance*> keep;
    for (CInstance* e = g_checkHead; e != nullptr;) {
        // Read ahead because CheckUnlink clears the link.
        CInstance* next = e->checkNext;
        if (!e->IsLive()) {
            CheckUnlink(e);
            e = next;
            continue;
        }
        RTree* tree = Collision_GetTree(Collision_TreeIndex(e));
        tree->beingSearched = true;
        SearchState state{e};
        int32_t counter = 0;
        tree->Search(Normalised(e->bboxLeft, e->bboxTop, e->bboxRight, e->bboxBottom), &counter, CollectPair, &state);
        tree->beingSearched = false;
        CheckUnlink(e);
        // A precise mask changes with the animation frame, so such an instance can start to touch
        // another without moving. It stays a searcher for the next pass, while others wait until
        // something links them again.
        if ((e->instanceFlags & kInstPrecise) != 0 && CollisionSpriteAnimates(e)) keep.push_back(e);
        e->collisionPassStamp = g_CollisionPassStamp;
        e = next;
    }
    // Makes the stamps given in this pass outdated, so no instance has to be reset.
    ++g_CollisionPassStamp;
    while (g_checkHead != nullptr) CheckUnlink(g_checkHead);
    // Put back after the loop above has emptied the list, which would otherwise drop them.
    for (CInstance* inst : keep) CheckPushHead(inst);

    const bool legacy = Collision_LegacyMode();
    // Events may append nothing here, but may destroy, deactivate or move
    // either instance of a later pair: each pair is tested again first.
    for (size_t i = 0; i < g_pairs.size(); ++i) {
        CInstance* a = g_pairs[i].a;
        CInstance* b = g_pairs[i].b;
        // An earlier event may have moved the two apart, in which case the pair is dropped without
        // any event.
        if (!a->CollideInstance(b, false)) continue;
        if ((a->instanceFlags & kInstDeactivated) != 0 || (b->instanceFlags & kInstDeactivated) != 0) continue;
        // Makes b a searcher in the next pass if its object takes part in a collision event, so a
        // pair that goes on overlapping is found again even when neither instance moves.
        b->LinkCollisionCheck();
        DeliverPair(a, b, legacy, false);
    }
    // Runs after the tree pairs are delivered and tests the instances as those events left them.
    if (g_CollisionRollbackActive && ObjectLists_PairCount() > 0) RollbackPairs(legacy);
}
