// The data-structure containers: lists, maps, grids, queues, stacks and
// priority queues of script values, and the proxy that stands for a container
// towards the collector.
//
// Invariants:
// - Every value a container holds owns its references: strings and arrays
//   were stored through Ds_StoreValue (or a copy that takes references).
// - A container's proxy is null until the first array, object or accessor
//   (the collectable kinds, mask 0x844) is stored, and null again after a
//   clear or destruction. An attached proxy sits in the global object
//   container, so it is marked at every collection and marks what its
//   container holds; a detached proxy has kind -1 and marks nothing.
// - Lists and map values may carry nesting marks in the top bits of the kind
//   word (bit 31 a nested map id, bit 30 a nested list id); every kind test
//   masks to the low 24 bits.
//
// This header is for the data-structure module and its built-ins; other
// subsystems use Ds.h.
#pragma once

#include <stdint.h>

#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"

enum DsContainerKind : int32_t {
    DS_KIND_DETACHED = -1,
    DS_KIND_MAP = 1,
    DS_KIND_LIST = 2,
    DS_KIND_STACK = 3,
    DS_KIND_QUEUE = 4,
    DS_KIND_GRID = 5,
    DS_KIND_PRIORITY = 6,
};

constexpr uint32_t kDsMarkMap = 0x80000000u;   // the value is the id of a nested map
constexpr uint32_t kDsMarkList = 0x40000000u;  // the value is the id of a nested list
constexpr uint32_t kDsMarkBits = kDsMarkMap | kDsMarkList;
// Array, object and accessor: the kinds the collector must see through a proxy.
constexpr uint32_t kDsCollectableKinds = 0x844;

// The most values one container array may hold: a block of the engine
// allocator must stay below 4 GiB (its size is recorded in 32 bits).
constexpr int32_t kDsMaxSlots = 0x0FFFFFFF;

inline bool Ds_IsCollectable(const RValue* v) { return ((1u << (v->kind & 31)) & kDsCollectableKinds) != 0; }

// The tolerance of every container comparison; 1e-08 at start.
extern double g_DsCompareEpsilon;
void DsCompareEpsilon_Set(double epsilon);  // stores |epsilon|
// Value_Compare with the containers' tolerance and the ordering flag off.
int32_t Ds_Compare(const RValue* a, const RValue* b);

// Checked mode of the grid accessors: on at start; off in release mode, where
// the grid statistics print no mixed-kind warnings either.
extern bool g_DsChecked;

// Keeps a container's proxy on the GC root stack for a scope, so that the
// write barrier sees it as the receiving object. Nothing is pushed without a
// proxy: stores of numbers and strings touch no collector state, which lets
// the event producers on other threads fill their maps.
class DsRootHold {
public:
    explicit DsRootHold(ZBObjectBase* proxy);
    ~DsRootHold();
    DsRootHold(const DsRootHold&) = delete;
    DsRootHold& operator=(const DsRootHold&) = delete;

private:
    ZBObjectBase* m_proxy;
};

// ---- the proxy ----

class DS_GCProxy : public ZBObjectBase {
public:
    DS_GCProxy(int32_t containerKind, void* container);
    ~DS_GCProxy() override;
    bool Mark() override;
    void Free(bool keepSmallMap) override;
    void FreeToList(bool keepSmallMap, DecrefList* list) override;

    int32_t containerKind;  // a DsContainerKind; -1 once detached
    void* container;        // the container it stands for, not owned; ignored when detached
};

// Makes the proxy when *proxy is null; gives the proxy.
DS_GCProxy* Ds_EnsureProxy(DS_GCProxy** proxy, int32_t kind, void* container);
// Detaches the proxy (kind -1, out of the object container) and nulls *proxy.
// The collector frees the proxy later.
void Ds_DetachProxy(DS_GCProxy** proxy);
// The one store into a container slot: makes the proxy for a collectable value,
// releases the slot and copies the value in (kind word whole, references
// taken) with the proxy as the write barrier's container.
void Ds_StoreValue(DS_GCProxy** proxy, int32_t kind, void* container, RValue* slot, const RValue* value);
// The store when the caller already made the proxy and holds it on the root stack.
void Ds_StoreHeld(RValue* slot, const RValue* value);

// The clear of a list or map runs between these two: the outermost clear
// starts a destruction and takes its stamp into *visitStamp.
void Ds_BeginClear(uint32_t* visitStamp);
void Ds_EndClear();
// Destroys the nested list or map a marked value names (once per destruction,
// cycles included); an unmarked value or a mark naming nothing is ignored.
// The caller holds DsMutex.
void Ds_DestroyNested(const RValue* value);

// ---- list ----

class CDS_List {
public:
    CDS_List() = default;
    virtual ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    void Add(const RValue* value);
    void Insert(int32_t index, const RValue* value);
    void Delete(int32_t index);
    // index < 0 reports and gives null; previous (may be null) gets the old element.
    RValue* Set(int32_t index, const RValue* value, RValue* previous);
    void Replace(int32_t index, const RValue* value);
    RValue* GetItem(int32_t index);  // null outside 0..count-1
    int32_t FindIndex(const RValue* value);
    int32_t Size() const { return count; }
    bool IsEmpty() const { return count == 0; }
    void Clear();
    void Assign(const CDS_List* source);
    void Sort(bool ascending);
    void Shuffle();
    bool ReadFromString(const char* text, bool legacy);
    char* WriteToString();  // engine-allocator text; the caller frees it

    int32_t count = 0;          // elements
    int32_t capacity = 0;       // slots allocated; slots past count hold the number 0
    RValue* items = nullptr;    // the slots
    uint32_t visitStamp = 0;    // nested-destruction stamp
    DS_GCProxy* proxy = nullptr;

private:
    void Store(RValue* slot, const RValue* value) { Ds_StoreValue(&proxy, DS_KIND_LIST, this, slot, value); }
    void Reserve(int32_t slots);
};

// ---- map ----

struct DsMapEntry {
    RValue key;
    RValue value;
};

struct DsHashNode {
    DsHashNode* prev;
    DsHashNode* next;
    uint32_t hash;      // the key hash at insertion
    DsMapEntry* entry;  // owned
};

struct DsHashBucket {
    DsHashNode* first;
    DsHashNode* last;
};

class DsHashTable {
public:
    explicit DsHashTable(int32_t bucketCount);
    ~DsHashTable();
    DsHashTable(const DsHashTable&) = delete;
    DsHashTable& operator=(const DsHashTable&) = delete;

    void Insert(uint32_t hash, DsMapEntry* entry);
    void Unlink(DsHashNode* node);  // takes the node out of its chain; count - 1
    void Clear();                   // frees every node and entry, values released

    DsHashBucket* buckets;
    int32_t mask;   // bucket count - 1
    int32_t count;  // entries
};

uint32_t DsMap_KeyHash(const RValue* key);

class CDS_Map {
public:
    CDS_Map() : CDS_Map(256) {}
    explicit CDS_Map(int32_t buckets);
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    DsMapEntry* Find(const RValue* key);
    bool Exists(const RValue* key) { return Find(key) != nullptr; }
    bool Add(const RValue* key, const RValue* value);
    bool AddNamed(const char* name, double number, const char* text);
    void Set(const RValue* key, const RValue* value, RValue* previous);
    bool Replace(const RValue* key, const RValue* value);
    void Delete(const RValue* key);
    int32_t Size() const { return table->count; }
    bool IsEmpty() const { return table->count == 0; }
    RValue* FirstKey();
    RValue* LastKey();
    RValue* NextKey(const RValue* key);
    RValue* PreviousKey(const RValue* key);
    void Clear();
    void Assign(const CDS_Map* source);
    bool ReadFromString(const char* text);
    char* WriteToString();

    // Entries in iteration order: bucket 0 upward, each chain first to last.
    DsHashNode* FirstNode() const;
    DsHashNode* NextNode(const DsHashNode* node) const;

    DsHashTable* table;
    uint32_t visitStamp = 0;
    DS_GCProxy* proxy = nullptr;

private:
    // Appends a new entry with copies of key and value; the caller holds the proxy.
    void AppendEntry(const RValue* key, const RValue* value);
};

// ---- grid ----

enum DsGridOp : int32_t { DS_GRID_SET = 1, DS_GRID_ADD = 2, DS_GRID_MULTIPLY = 3 };

void DsGrid_ApplyOp(int32_t op, RValue* cell, const RValue* value);

class CDS_Grid {
public:
    CDS_Grid(int32_t width, int32_t height);
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    void SetSize(int32_t width, int32_t height);
    void Assign(const CDS_Grid* source);
    void Clear(const RValue* value);
    void Resize(int32_t width, int32_t height);
    void ApplyAt(int32_t id, int32_t op, int32_t x, int32_t y, const RValue* value);
    void Sort(int32_t column, int32_t direction);
    void Shuffle();
    bool ReadFromString(const char* text, bool legacy);
    char* WriteToString();

    RValue* Cell(int32_t x, int32_t y) { return &cells[x + y * width]; }
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // Rectangles (corners in either order, clipped) and disks.
    void ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value);
    void ApplyDisk(int32_t op, double xm, double ym, double r, const RValue* value);
    void ApplyGridRegion(int32_t op, CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t xpos,
                         int32_t ypos);
    void GetMax(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void GetMin(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void GetMean(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void GetSum(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void GetDiskMax(RValue* result, double xm, double ym, double r);
    void GetDiskMin(RValue* result, double xm, double ym, double r);
    void GetDiskMean(RValue* result, double xm, double ym, double r);
    void GetDiskSum(RValue* result, double xm, double ym, double r);
    void ValueExists(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value);
    void ValueX(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value);
    void ValueY(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value);
    void ValueDiskExists(RValue* result, double xm, double ym, double r, const RValue* value);
    void ValueDiskX(RValue* result, double xm, double ym, double r, const RValue* value);
    void ValueDiskY(RValue* result, double xm, double ym, double r, const RValue* value);

    RValue* cells = nullptr;  // width x height, rows contiguous; null without cells
    int32_t width = 0;
    int32_t height = 0;
    DS_GCProxy* proxy = nullptr;

private:
    void Store(RValue* slot, const RValue* value) { Ds_StoreValue(&proxy, DS_KIND_GRID, this, slot, value); }
    void ReleaseCells();
};

// ---- queue, stack, priority queue ----

class CDS_Queue {
public:
    CDS_Queue() { Clear(); }
    virtual ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    void Enqueue(const RValue* value);
    RValue* Dequeue();  // the caller copies the value out and writes the number 0 into the slot
    RValue* Head() { return head == end ? nullptr : &items[head]; }
    RValue* Tail() { return head == end ? nullptr : &items[end - 1]; }
    int32_t Size() const { return end - head; }
    bool IsEmpty() const { return head == end; }
    void Clear();
    void Assign(const CDS_Queue* source);
    bool ReadFromString(const char* text, bool legacy);
    char* WriteToString();

    int32_t end = 0;       // one past the last value
    int32_t head = 0;      // the first value
    int32_t capacity = 0;  // slots allocated (0 after a clear, which keeps the array)
    RValue* items = nullptr;
    DS_GCProxy* proxy = nullptr;
};

class CDS_Stack {
public:
    CDS_Stack() = default;
    virtual ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    void Push(const RValue* value);
    RValue* Pop();  // the slot that held the top; the caller takes the value over
    RValue* Top() { return count == 0 ? nullptr : &items[count - 1]; }
    int32_t Size() const { return count; }
    bool IsEmpty() const { return count == 0; }
    void Clear();
    void Assign(const CDS_Stack* source);
    bool ReadFromString(const char* text, bool legacy);
    char* WriteToString();

    int32_t count = 0;
    int32_t capacity = 0;
    RValue* items = nullptr;
    DS_GCProxy* proxy = nullptr;
};

class CDS_Priority {
public:
    CDS_Priority() { Clear(); }
    virtual ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    void Add(const RValue* value, const RValue* priority);
    RValue* FindMax();
    RValue* FindMin();
    void DeleteMax(RValue* result);
    void DeleteMin(RValue* result);
    RValue* FindPriority(const RValue* value);
    void ChangePriority(const RValue* value, const RValue* priority);
    void DeleteValue(const RValue* value);
    int32_t Size() const { return count; }
    bool IsEmpty() const { return count == 0; }
    void Clear();
    void Assign(const CDS_Priority* source);
    bool ReadFromString(const char* text, bool legacy);
    char* WriteToString();

    int32_t count = 0;
    int32_t valueCapacity = 0;
    RValue* values = nullptr;
    int32_t priorityCapacity = 0;
    RValue* priorities = nullptr;
    DS_GCProxy* proxy = nullptr;

private:
    int32_t BestIndex(bool highest) const;  // -1 when empty
    int32_t IndexOf(const RValue* value) const;
    void RemoveAt(int32_t index);
};
