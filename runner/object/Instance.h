// The instance record: one CInstance per instance of an object in a room. Its
// fields are what the built-in instance variables (x, speed, image_index,
// alarm, ...) read and write; its script variables live in the managed
// object's variable map like any struct's.
//
// Invariants:
// - A live instance has none of the flags 0x1 (destroyed), 0x2 (deactivated)
//   and 0x100000 (destroy pending); every query, count and iteration of the
//   instance layer considers live instances only.
// - passStamp is written once, by the constructor: an event pass skips
//   instances whose stamp is newer than the counter value it started with.
// - An instance in the id map is linked in its room's active or deactivated
//   list; it leaves both together when the room removes it.
//
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "runner/code/Code_Object.h"

class CObject;
class CCode;
struct DecrefList;
struct RotatedBox;
class ValueBuffer;
class CPhysicsObject;

// InstanceFlags.
constexpr uint32_t kInstDestroyed = 0x1;
constexpr uint32_t kInstDeactivated = 0x2;
constexpr uint32_t kInstCleanupAllowed = 0x4;
constexpr uint32_t kInstBoxDirty = 0x8;
constexpr uint32_t kInstVisible = 0x10;
constexpr uint32_t kInstSolid = 0x20;
constexpr uint32_t kInstPersistent = 0x40;
constexpr uint32_t kInstDestroyRunning = 0x80;
constexpr uint32_t kInstPrecise = 0x200;
constexpr uint32_t kInstOnLayer = 0x400;
constexpr uint32_t kInstTimelineRunning = 0x800;
constexpr uint32_t kInstTimelineLoop = 0x1000;
constexpr uint32_t kInstOutsideRoom = 0x2000;
constexpr uint32_t kInstPlainDraw = 0x4000;
constexpr uint32_t kInstInTree = 0x8000;
constexpr uint32_t kInstCreatedBySequence = 0x10000;
constexpr uint32_t kInstInSequence = 0x20000;
constexpr uint32_t kInstPendingChange = 0x40000;
constexpr uint32_t kInstInDeactivatedList = 0x80000;
constexpr uint32_t kInstDestroyPending = 0x100000;
constexpr uint32_t kInstManaged = 0x200000;
constexpr uint32_t kInstPendingRunsDestroy = 0x400000;
constexpr uint32_t kInstOwnedBySequence = 0x800000;
constexpr uint32_t kInstDrawnBySequence = 0x1000000;
constexpr uint32_t kInstTreeOther = 0x2000000;
constexpr uint32_t kInstTreeGui = 0x4000000;
constexpr uint32_t kInstNotLive = kInstDestroyed | kInstDeactivated | kInstDestroyPending;

constexpr int32_t kInstanceAlarmCount = 12;

// Path and timeline state, made on the first write of any of its fields.
struct InstancePathState {
    int32_t pathIndex = -1;
    float pathPosition = 0;
    float pathPositionPrevious = 0;
    float pathSpeed = 0;
    float pathScale = 0;
    float pathOrientation = 0;
    int32_t pathEndAction = 0;
    float pathStartX = 0;
    float pathStartY = 0;
    int32_t timelineIndex = -1;
    float timelinePositionPrevious = 0;
    float timelinePosition = 0;
    float timelineSpeed = 1;
};

// What the region index (Instance_RegionIndex.cpp) keeps of an instance. The
// fields belong to the index's generation they name; an older generation
// reads as nothing kept.
struct InstanceRegionEntry {
    uint32_t generation = 0;
    uint32_t stamp = 0;        // the last query that took the instance
    uint32_t slot = 0;         // its place in the index's list that holds it
    int32_t counted = -1;      // the object it is kept under (-1: none)
    uint32_t objectSlot = 0;   // its place in that object's list of the index
    uint8_t place = 0;         // where the index keeps it (none, a list, the grid)
    uint8_t list = 0;          // the room list its rank was taken in (0: no rank)
    bool trusted = false;      // the rank stands: no activation change since it was taken
    uint64_t rank = 0;         // order in that list
    float key[4] = {0, 0, 0, 0};  // the box the grid holds it by (left, top, right, bottom)
};

class CInstance : public ZBObjectBase {
public:
    // With link, the instance joins its object's instance lists.
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool link);
    ~CInstance() override;

    // Slot 3: the variables, then the sequence instance that drives it, which
    // lives as long as an instance refers to it.
    bool Mark() override;
    void Free(bool keepSmallMap) override;
    void FreeToList(bool keepSmallMap, DecrefList* list) override;
    // Slot 8, run on the main thread by the collector before it frees the
    // instance (possibly on its own thread): the instance leaves everything of
    // the runner's that lists or owns a part of it, then its weak references
    // are cleared.
    void ClearWeakRefs() override;

    // ---- object ----
    void SetObject(int32_t objectIndex, bool link);
    // Changes the object during the game: the instance waits on the pending
    // object-change list, still in its old object's instance lists, until
    // ApplyObjectChange moves it.
    void SetObjectIndex(int32_t objectIndex);
    // Leaves the lists of the object it had before its pending change and
    // joins those of its current object.
    void ApplyObjectChange();

    // Clears the solid flag; an instance that its object no longer keeps in
    // a spatial tree (no collision events, not asked for by a query) leaves
    // its tree.
    void ClearSolid();

    // ---- motion ----
    void SetHSpeed(float value);
    void SetVSpeed(float value);
    void SetSpeed(float value);
    void SetDirection(float value);
    void AddMotion(float direction, float speed);
    void ApplyFrictionAndGravity();
    void SetPosition(float x, float y);

    // ---- drawing ----
    void SetImageAngle(float value);
    void SetImageXScale(float value);
    void SetImageYScale(float value);
    void SetSpriteIndex(int32_t sprite);
    void SetMaskIndex(int32_t mask);
    void UpdatePlainDrawFlag();
    // image_index; for an instance with a skeleton, first rescaled (with the
    // skeleton's own frame) when its animation's frame count changed.
    float GetImageIndex() const;
    int32_t GetImageNumber() const;

    // ---- alarms: -1 and no change outside 0..11 ----
    int32_t GetAlarm(int32_t index) const;
    void SetAlarm(int32_t index, int32_t value);

    // ---- activation ----
    void Activate();
    void Deactivate();
    void SetDeactivatedFlag(bool on);
    // The deactivated flag changed: the region index learns of it.
    void ActivationChanged();

    // Runs the event (type, subtype) of object objectIndex on this instance
    // with other, under the dispatch rules: false when the rules refuse it,
    // true otherwise (also when the object has no such event). force skips
    // the pending-room-change rule.
    bool PerformEvent(CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype, bool force);

    // ---- bounding box and collisions (Instance_BBox.cpp, Collision.cpp) ----
    // Marks the box for recomputation and the instance for the collision pass
    // when it can collide.
    void MarkMoved();
    void LinkCollisionCheck();
    void RefreshCollisionState();
    // Leaves its spatial tree and the dirty and check lists.
    void RemoveFromCollisionTree();
    // Moves the tree entry from the box given (left, top, right, bottom).
    void UpdateInTree(const float* previousBox);
    void ComputeBoundingBox(bool updateTree);
    void RefreshBoundingBox(bool updateTree);
    void GetRotatedBox(RotatedBox* out) const;
    bool CollideInstance(CInstance* other, bool refreshBoxes);
    bool CollidePoint(float px, float py, bool precise);
    bool CollideLine(float x1, float y1, float x2, float y2, bool precise);
    bool CollideRectangle(float x1, float y1, float x2, float y2, bool precise);
    bool CollideEllipse(float x1, float y1, float x2, float y2, bool precise);
    // This instance colliding through a skeleton against other.
    bool CollideSkeleton(CInstance* other, bool precise);
    // Leaves the pending lists and the object's lists (before it is freed).
    void Unlink();

    // The path record, made on first use.
    InstancePathState* Path();

    // ---- paths (Path_Instance.cpp) ----
    // Starts path p (p < 0 ends any path); relative paths start where the
    // instance stands, absolute ones move it onto the path.
    void StartPath(int32_t p, float pathSpeed, float scale, float orientation, bool relative, int32_t endAction);
    // Moves the instance one step along its path: true when the path's start
    // or end was reached this step with a non-zero path speed.
    bool AdvancePath();

    // ---- copies and the save record (Instance_Copy.cpp, Instance_Save.cpp) ----
    // Makes this instance a copy of source (its id too: callers making a new
    // instance put their own id back); with link it joins its object's lists.
    void CopyFrom(CInstance* source, bool link);
    // Writes the instance's save record (a dirty box is recomputed first).
    void SaveToBuffer(ValueBuffer* buffer);
    // Reads a save record into inst; with link (and the record not
    // deactivated) it joins its object's lists. Keeps inst's on-a-layer flag.
    // False when the record is cut short, holds a bad value or is of an
    // instance destroyed or about to be (never saved).
    static bool LoadFromBuffer(CInstance* inst, ValueBuffer* buffer, bool link);

    bool IsLive() const { return (instanceFlags & kInstNotLive) == 0; }

    int64_t passStamp;                 // event-pass counter when made
    CObject* objectRecord = nullptr;   // null when the object index names no object
    CPhysicsObject* physicsObject = nullptr;  // physics body (owned), null when none
    void* skeleton = nullptr;          // skeleton animation state, none yet
    void* maskSkeleton = nullptr;
    ZBObjectBase* sequenceInstance = nullptr;  // the sequence instance that drives it, or null
    uint32_t instanceFlags = kInstDrawnBySequence;  // InstanceFlags
    int32_t id;
    int32_t objectIndex = 0;
    int32_t spriteIndex = -1;
    float sequenceHead = 0;
    float sequenceHeadPrevious = 0;
    float sequenceHeadDirection = 1;
    float imageIndex = 0;
    float framesWrapped = 0;           // frames added or removed by wrapping since the last set
    float imageSpeed = 1;
    float imageXScale = 1;
    float imageYScale = 1;
    float imageAngle = 0;
    float imageAlpha = 1;
    uint32_t imageBlend = 0xFFFFFF;
    float x, y;
    float xStart, yStart;
    float xPrevious, yPrevious;
    float direction = 0;               // degrees in [0, 360)
    float speed = 0;
    float friction = 0;
    float gravityDirection = 270;
    float gravity = 0;
    float hSpeed = 0;
    float vSpeed = 0;
    float bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    int32_t alarm[kInstanceAlarmCount];
    int64_t rollbackDestroyFrame = -1;
    InstancePathState* pathState = nullptr;  // owned; null until first written
    CCode* creationCode = nullptr;
    CCode* preCreationCode = nullptr;
    CObject* previousObject = nullptr;
    int32_t layerId = -1;
    int32_t maskIndex = -1;            // negative: the sprite is the mask
    uint16_t pointerHover = 2;
    CInstance* roomNext = nullptr;     // room list links (active or deactivated list)
    CInstance* roomPrevious = nullptr;
    // Taken from a process-wide counter each time the instance is appended to
    // a room list (lists only grow at their tails): within a list, instances
    // stand in the order of their numbers.
    uint64_t roomListOrder = 0;
    float depth = 0;
    float frameCountSeen = -1;
    int32_t collisionPassStamp = -1;
    // Intrusive links of the bounding-box-dirty and collision-check lists;
    // the in-list bits say which list holds the instance.
    CInstance* dirtyNext = nullptr;
    CInstance* dirtyPrevious = nullptr;
    CInstance* checkNext = nullptr;
    CInstance* checkPrevious = nullptr;
    uint8_t collisionLists = 0;        // bit 0 dirty list, bit 1 check list
    // Where Activate or Deactivate last put it on g_PendingActivations (-1
    // never; -2 unknown: it may have been put there by other code).
    int32_t pendingActivationSlot = -1;
    InstanceRegionEntry region;

private:
    // Leaves the pending lists, the physics world, the spatial trees and the
    // region index and its object's instance lists, and frees its skeletons:
    // every release that touches state of the main thread.
    void ReleaseSharedState();
    // Set once slot 8 released that state: the destructor, which may run on
    // the collector's thread, then touches none of it.
    bool m_sharedStateReleased = false;
};

// ---- the instance-id map ----

CInstance* Instance_FindById(int32_t id);  // null for a negative or unknown id
void InstanceMap_Insert(CInstance* inst);
void InstanceMap_Remove(CInstance* inst);
void InstanceMap_Clear();

// The last instance id handed out; a new instance takes it plus one.
extern int32_t Instance_LastId;
// The event-pass counter: advanced at the start of every event pass.
extern int64_t g_EventPassCounter;

// The instances whose activation changed during this step, in the order of
// the changes, with an index by object: the instances of an object (or of a
// descendant) among them, found without a walk of the whole list, which grows
// to thousands in a step that switches whole families off and on while every
// `with` and instance lookup of an object looks through it. The index holds,
// per object of its own, the positions of the entries that lay on the room's
// deactivated list when it looked at them; it is extended with the entries
// appended since its last use and is rebuilt after any other change of the
// list, or after an instance on it changed object or came onto the
// deactivated list. Its entries are tested again when they are handed out.
class PendingActivationList {
public:
    typedef std::vector<CInstance*>::const_iterator const_iterator;

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    CInstance* operator[](size_t i) const { return m_items[i]; }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

    void push_back(CInstance* inst) { m_items.push_back(inst); }
    void clear() {
        m_items.clear();
        ++m_epoch;
    }
    // Takes every entry of inst off the list; true when there was one.
    bool Remove(CInstance* inst);
    // An instance that may be on the list changed object, or came onto the
    // room's deactivated list.
    void NoteChange() { ++m_epoch; }

    // fn(inst, user) on every entry, in list order, that is an instance of
    // objectIndex or of a descendant and lies on the room's deactivated list,
    // until fn gives false.
    void ForEachDeactivatedOf(int32_t objectIndex, bool (*fn)(ZBObjectBase*, void*), void* user);

private:
    // The entries of one object, its descendants' apart; those of instances
    // without an object record share the slot of object -1.
    struct ObjectEntries {
        int32_t object = -1;
        const CObject* record = nullptr;
        std::vector<uint32_t> positions;  // in list order
    };
    // Per object looked up: the slots of it and of its descendants, among
    // the first `tested` slots of the index of the given epoch.
    struct Lookup {
        uint64_t epoch = 0;
        size_t tested = 0;
        std::vector<uint32_t> slots;
    };
    // Brings the index up to the list: rebuilt after a change, else extended.
    void CatchUp();
    // The lookup of objectIndex, brought up to the index.
    const Lookup& LookUp(int32_t objectIndex);

    std::vector<CInstance*> m_items;
    uint64_t m_epoch = 1;
    uint64_t m_indexEpoch = 0;
    size_t m_indexed = 0;                  // list entries looked at
    std::vector<ObjectEntries> m_entries;  // the first m_slots are in use
    size_t m_slots = 0;
    std::vector<uint32_t> m_slotOf;        // by object index + 1: its slot + 1, or 0
    std::vector<Lookup> m_lookups;         // by object index
};

// Process-wide pending lists.
extern PendingActivationList g_PendingActivations;  // activation changed during this step
extern std::vector<CInstance*> g_PendingObjectChanges; // object changed during this step
extern std::vector<CInstance*> g_DepthChanges;         // depth changed
// Set where an instance's deactivated flag or list mark may have changed
// without the instance being put on g_PendingActivations: the next
// CRoom::ApplyActivation then walks the room's whole lists.
extern bool g_RoomListsNeedWalk;
// The next number of Instance::roomListOrder.
extern uint64_t g_RoomListOrder;
// Works off the pending object-change list (between event passes).
void Instance_ProcessPendingObjectChanges();
// Removes inst from the three pending lists.
void Instance_RemoveFromPendingLists(CInstance* inst);
// Whether inst is an instance of objectIndex or of one of its descendants.
bool Instance_IsA(const CInstance* inst, int32_t objectIndex);

// The instance behind a managed object, or null when it is none.
inline CInstance* Instance_From(ZBObjectBase* object) {
    return object != nullptr && object->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(object) : nullptr;
}

// The shared "[[Instance]]" prototype, made on first use.
ZBObjectBase* Instance_GetPrototype();
// Forgets it (a new load makes a new object container, which no longer holds it).
void Instance_ForgetPrototype();
