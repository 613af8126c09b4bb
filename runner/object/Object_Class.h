// Object records: one CObject per object of the data package, read from the
// "OBJT" chunk and completed at load (parents linked, inherited events copied
// down, collision events spread over the descendants of their other object),
// so that finding an object's handler for an event is one lookup on the
// instance's own object and never walks the parent chain.
//
// Invariants:
// - Records are made once at load and live until Object_FreeTable; only their
//   instance lists, join count and flags 0x8, 0x20 and 0x40 change while the
//   game runs.
// - A CEvent belongs to the object that defines it; inherited and spread
//   entries of other objects point at the same record, never at a copy.
// - The internal object (index = the "OBJT" count) has no events and is left
//   out of object listings.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

class CInstance;
class CCode;
struct DataPackage_Chunk;

// Object flags.
constexpr uint32_t kObjectSolid = 0x1;
constexpr uint32_t kObjectVisible = 0x2;
constexpr uint32_t kObjectPersistent = 0x4;
constexpr uint32_t kObjectInCollisionEvent = 0x8;   // owner or other object of a collision event
constexpr uint32_t kObjectCollidable = 0x10;        // may enter the spatial trees
constexpr uint32_t kObjectSpatial = 0x20;           // its instances are kept in the spatial trees
constexpr uint32_t kObjectEventsCompleted = 0x40;   // collision spreading done
constexpr uint32_t kObjectManaged = 0x80;           // rollback multiplayer
constexpr uint32_t kObjectDefaultFlags = kObjectVisible | kObjectCollidable;

// Event types and the subtypes the runner itself names.
enum EventType : int32_t {
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,
    EVENT_STEP = 3,
    EVENT_COLLISION = 4,
    EVENT_KEYBOARD = 5,
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7,
    EVENT_DRAW = 8,
    EVENT_KEYPRESS = 9,
    EVENT_KEYRELEASE = 10,
    EVENT_CLEANUP = 12,
    EVENT_GESTURE = 13,
    EVENT_PRECREATE = 14,
};
constexpr int32_t kEventTypeCount = 15;
// The current event type while a timeline moment runs.
constexpr int32_t kEventTypeTimeline = 100000;

constexpr int32_t kStepNormal = 0;
constexpr int32_t kStepBegin = 1;
constexpr int32_t kStepEnd = 2;

constexpr int32_t kOtherOutsideRoom = 0;
constexpr int32_t kOtherBoundary = 1;
constexpr int32_t kOtherNoMoreLives = 6;
constexpr int32_t kOtherNoMoreHealth = 9;

constexpr int32_t kAlarmCount = 12;

// One event handler: the code to run and the object that defines it.
class CEvent {
public:
    int32_t codeIndex = -1;    // code-table index, -1 when the event has no code
    int32_t ownerObject = -1;  // index of the defining object

    // The event's code entry, or null when it has none.
    CCode* Code() const;
    // Runs the code on inst with other; the code's result is discarded.
    void Execute(CInstance* inst, CInstance* other) const;
};

// A doubly linked list of instances; new instances go to the tail.
struct SLinkedListNode {
    SLinkedListNode* next;
    SLinkedListNode* previous;
    CInstance* instance;
};
struct SLinkedList {
    SLinkedListNode* head = nullptr;
    SLinkedListNode* tail = nullptr;
    int32_t count = 0;

    void Append(CInstance* inst);
    bool Remove(CInstance* inst);  // the first node holding inst; false when none
    void Clear();
};

class ObjectEventMap;

class CObject {
public:
    CObject(int32_t index);
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // Copies text; null or empty leaves the name null.
    void SetName(const char* text);

    CEvent* GetEvent(int32_t type, int32_t subtype) const;
    bool HasEvent(int32_t type, int32_t subtype) const;
    // Adds or replaces the entry for (type, subtype).
    void SetEvent(int32_t type, int32_t subtype, CEvent* event);
    // Calls fn for every entry of the event map, in the map's own order.
    void ForEachEvent(void (*fn)(int32_t type, int32_t subtype, CEvent* event, void* user), void* user) const;
    // True when an ancestor's index is objectIndex (the record itself does not count).
    bool IsDescendantOf(int32_t objectIndex) const;
    // Own list, then the with-descendants list of this record and every ancestor.
    void AddInstance(CInstance* inst);
    void RemoveInstance(CInstance* inst);
    void ClearInstanceLists();
    // Flag 0x20 here and on every descendant, unless 0x8 or 0x20 is set already.
    void MarkSpatial();
    // Flag 0x20 here alone (Object_ClearSpatialMarks takes it off again).
    void SetSpatial();

    char* name = nullptr;                  // owned; null when the package gives none
    CObject* parent = nullptr;             // null at a root
    std::vector<CObject*> children;        // objects whose parent index is this one, in index order
    ObjectEventMap* events;                // own, inherited and spread events
    std::vector<CEvent*> ownEvents;        // the records this object defines (owned)
    std::vector<float> physicsVertices;    // x, y pairs
    bool usesPhysics = false;
    bool physicsSensor = false;
    bool physicsAwake = false;
    bool physicsKinematic = false;
    int32_t physicsShape = 0;              // 0 circle, 1 and 2 shapes from the vertices
    int32_t physicsGroup = 0;
    float physicsDensity = 0.0f;
    float physicsRestitution = 0.0f;
    float physicsLinearDamping = 0.0f;
    float physicsAngularDamping = 0.0f;
    float physicsFriction = 0.0f;
    int32_t physicsVertexCount = 0;
    SLinkedList instances;                 // own instances, in creation order
    SLinkedList instancesRecursive;        // own and every descendant's
    // Times an instance has joined the own list since the load: created,
    // copied, loaded or changed into this object, or activated again. Zero
    // while no instance of this object has ever been made.
    uint32_t joinCount = 0;
    uint32_t flags = kObjectDefaultFlags;
    int32_t spriteIndex = -1;
    int32_t depth = 0;
    int32_t parentIndex = -1;              // -1: none
    int32_t maskIndex = -1;                // -1: none
    int32_t index;
};

// ---- the object table ----

void Object_CreateTable();
// Reads every object of the chunk, completes them and appends the internal object.
bool Object_LoadChunk(const DataPackage_Chunk& chunk);
// The "OBJT" chunk reader of the dispatcher: creates the table, then loads it.
bool Object_ReadChunk(const DataPackage_Chunk& chunk);
void Object_FreeTable();

CObject* Object_FindByIndex(int32_t index);
bool Object_Exists(int32_t index);
const char* Object_GetName(int32_t index);  // "<undefined>" when missing
int32_t Object_GetIndexByName(const char* text);
void Object_ListIds(std::vector<int32_t>* out);
int32_t Object_Count();          // "OBJT" count + 1 (the internal object)
int32_t Object_InternalIndex();  // -1 before a load
// Empties both instance lists of every record (a saved game is loaded).
void Object_ClearAllInstanceLists();
// Calls fn for every record in table order.
void Object_ForEach(void (*fn)(CObject* object, void* user), void* user);
// Takes flag 0x20 off every record. The table is walked only when a record
// took the flag since the last walk: freeing a package's rooms clears the
// marks once for each of hundreds of rooms.
void Object_ClearSpatialMarks();

// Start-up step: announces the object count; never fails.
bool Object_Prepare();

// ---- per-event object lists ----

// Builds the lists of objects that have each event, then the collision pairs.
void ObjectLists_Build();
void ObjectLists_Free();
// The object indices listed for (type, subtype), ascending; count 0 when none.
const int32_t* ObjectLists_Get(int32_t type, int32_t subtype, int32_t* count);
void CreateColPairs();
// The collision pair set (built only when some object is managed or uses
// physics, or the game header asks for it).
bool ObjectLists_HasPair(int32_t a, int32_t b);
int32_t ObjectLists_PairCount();
// Pair i of the set, in set order (by the larger index, then the smaller).
void ObjectLists_PairAt(int32_t i, int32_t* low, int32_t* high);
