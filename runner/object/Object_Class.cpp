#include "runner/object/Object_Class.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "runner/base/Console.h"
#include "runner/base/HashMap.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/PackageRead.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Code.h"
#include "runner/object/Instance.h"

// ---- the event map ----

namespace {

// Key = type << 32 | subtype as its 32 bits (zero-extended): the package
// stores a subtype as an unsigned 32-bit field, and the collision spreading
// and the per-event lists read the type back from the high half. Extending a
// negative subtype's sign would fill that half and make (3, -1), (7, -1) and
// every other type's -1 one key. The multiplicative hash keeps the type in
// the high half from clustering every key of one type together.
struct EventKeyPolicy {
    static uint32_t Hash(int64_t key) {
        uint64_t mixed = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C55ull;
        return (static_cast<uint32_t>(mixed >> 32) + 1u) & 0x7FFFFFFFu;
    }
    static bool Equal(int64_t a, int64_t b) { return a == b; }
};

constexpr int32_t kEventMapFirstCapacity = 8;

int64_t EventKey(int32_t type, int32_t subtype) {
    return (static_cast<int64_t>(type) << 32) | static_cast<int64_t>(static_cast<uint32_t>(subtype));
}
int32_t KeyType(int64_t key) { return static_cast<int32_t>(key >> 32); }
int32_t KeySubtype(int64_t key) { return static_cast<int32_t>(key & 0xFFFFFFFF); }

}  // namespace

class ObjectEventMap : public CHashMap<int64_t, CEvent*, EventKeyPolicy> {
public:
    ObjectEventMap() { Create(kEventMapFirstCapacity); }
};

// ---- events ----

CCode* CEvent::Code() const { return codeIndex < 0 ? nullptr : Code_GetByIndex(codeIndex); }

// ---- instance lists ----

void SLinkedList::Append(CInstance* inst) {
    auto* node = static_cast<SLinkedListNode*>(Memory_Alloc(sizeof(SLinkedListNode), __FILE__, __LINE__, false));
    node->next = nullptr;
    node->previous = tail;
    node->instance = inst;
    if (tail != nullptr) {
        tail->next = node;
    } else {
        head = node;
    }
    tail = node;
    ++count;
}

bool SLinkedList::Remove(CInstance* inst) {
    for (SLinkedListNode* node = head; node != nullptr; node = node->next) {
        if (node->instance != inst) continue;
        if (node->previous != nullptr) {
            node->previous->next = node->next;
        } else {
            head = node->next;
        }
        if (node->next != nullptr) {
            node->next->previous = node->previous;
        } else {
            tail = node->previous;
        }
        Memory_Free(node, 0);
        --count;
        return true;
    }
    return false;
}

void SLinkedList::Clear() {
    SLinkedListNode* node = head;
    while (node != nullptr) {
        SLinkedListNode* next = node->next;
        Memory_Free(node, 0);
        node = next;
    }
    head = tail = nullptr;
    count = 0;
}

// ---- records ----

CObject::CObject(int32_t index_) : events(new ObjectEventMap()), index(index_) {}

CObject::~CObject() {
    Memory_Free(name, 0);
    ClearInstanceLists();
    for (CEvent* event : ownEvents) delete event;
    delete events;
}

void CObject::SetName(const char* text) {
    Memory_Free(name, 0);
    name = nullptr;
    if (text == nullptr || text[0] == '\0') return;
    size_t n = strlen(text) + 1;
    name = static_cast<char*>(Memory_Alloc(n, __FILE__, __LINE__, false));
    memcpy(name, text, n);
}

CEvent* CObject::GetEvent(int32_t type, int32_t subtype) const {
    CEvent** found = events->FindValue(EventKey(type, subtype));
    return found != nullptr ? *found : nullptr;
}

bool CObject::HasEvent(int32_t type, int32_t subtype) const { return events->FindIndex(EventKey(type, subtype)) >= 0; }

void CObject::SetEvent(int32_t type, int32_t subtype, CEvent* event) { events->Insert(EventKey(type, subtype), event); }

void CObject::ForEachEvent(void (*fn)(int32_t type, int32_t subtype, CEvent* event, void* user), void* user) const {
    for (int32_t k = 0; k < events->capacity; ++k) {
        if (!events->IsUsed(k)) continue;
        fn(KeyType(events->entries[k].key), KeySubtype(events->entries[k].key), events->entries[k].value, user);
    }
}

bool CObject::IsDescendantOf(int32_t objectIndex) const {
    // Walks parent indices; the hop count bounds a parent cycle in a broken package.
    const CObject* at = this;
    for (int32_t hops = Object_Count(); hops >= 0; --hops) {
        int32_t p = at->parentIndex;
        if (p < 0) return false;
        if (p == objectIndex) return true;
        at = Object_FindByIndex(p);
        if (at == nullptr) return false;
    }
    return false;
}

void CObject::AddInstance(CInstance* inst) {
    instances.Append(inst);
    ++joinCount;
    for (CObject* o = this; o != nullptr; o = o->parent) o->instancesRecursive.Append(inst);
}

void CObject::RemoveInstance(CInstance* inst) {
    instances.Remove(inst);
    for (CObject* o = this; o != nullptr; o = o->parent) o->instancesRecursive.Remove(inst);
}

void CObject::ClearInstanceLists() {
    instances.Clear();
    instancesRecursive.Clear();
}

namespace {

// Some record may carry flag 0x20: every write of the flag raises this, and
// only a walk that clears the flag on every record lowers it.
bool g_spatialMarked = false;

}  // namespace

void CObject::SetSpatial() {
    flags |= kObjectSpatial;
    g_spatialMarked = true;
}

void CObject::MarkSpatial() {
    if ((flags & (kObjectInCollisionEvent | kObjectSpatial)) != 0) return;
    SetSpatial();
    for (CObject* child : children) child->MarkSpatial();
}

// ---- the table ----

namespace {

// Records by index; null where the package has none. The table's order
// (bucket = index AND 511, then insertion order) is kept by TableOrder.
std::vector<CObject*>* g_objects = nullptr;
// Object index by name, made on the first look-up of a table and dropped with
// it; its keys point at the records' names.
std::unordered_map<std::string_view, int32_t>* g_byName = nullptr;
int32_t g_objectCount = 0;
int32_t g_internalIndex = -1;
bool g_anyManaged = false;
bool g_anyPhysics = false;
uint64_t g_featureMask = ~0ull;  // the game header's feature bits

constexpr int32_t kTableBuckets = 512;
constexpr char kInternalPrefix[] = "__ZBInternalObject__";
constexpr size_t kInternalPrefixLength = sizeof kInternalPrefix - 1;
// Feature bit of the game header that asks for the collision pair set.
constexpr uint64_t kFeatureCollisionPairs = 1ull << 57;

// Record offsets of an object entry.
constexpr uint32_t kEntryPhysicsStart = 0x24;
constexpr uint32_t kEntryVerticesOld = 0x48;   // format versions 6 to 8
constexpr uint32_t kEntryVerticesNew = 0x54;   // format version 9 on
constexpr uint32_t kActionCodeOffset = 0x20;

template <class Fn>
void TableOrder(Fn fn) {
    if (g_objects == nullptr) return;
    const int32_t n = static_cast<int32_t>(g_objects->size());
    for (int32_t bucket = 0; bucket < kTableBuckets; ++bucket) {
        for (int32_t i = bucket; i < n; i += kTableBuckets) {
            CObject* o = (*g_objects)[i];
            if (o != nullptr) fn(o);
        }
    }
}

// Bounds-checked reads of one chunk's data; a read outside the file gives 0
// and marks the read as failed.
struct Reader {
    const uint8_t* data;
    size_t size;
    bool ok = true;

    uint32_t U32(size_t at) {
        uint32_t v = 0;
        if (!DataPackage_ReadU32(data, size, at, &v)) ok = false;
        return v;
    }
    int32_t I32(size_t at) { return static_cast<int32_t>(U32(at)); }
    float F32(size_t at) {
        uint32_t bits = U32(at);
        float f;
        memcpy(&f, &bits, 4);
        return f;
    }
};

// The format version and feature mask of the package's game header, read
// from its "GEN8" chunk (the second byte of the body, and the 64-bit mask at
// 0x70 from version 12; all bits before).
void ReadGeneralFacts(const uint8_t* data, size_t size, uint8_t* version, uint64_t* featureMask) {
    *version = 0;
    *featureMask = ~0ull;
    size_t pos = 8;
    while (pos + 8 <= size) {
        uint32_t bodySize = 0;
        DataPackage_ReadU32(data, size, pos + 4, &bodySize);
        const size_t body = pos + 8;
        if (bodySize > size - body) return;
        if (memcmp(data + pos, "GEN8", 4) == 0) {
            if (bodySize >= 2) *version = data[body + 1];
            if (*version >= 12 && bodySize >= 0x78) {
                uint32_t low = 0, high = 0;
                DataPackage_ReadU32(data, size, body + 0x70, &low);
                DataPackage_ReadU32(data, size, body + 0x74, &high);
                *featureMask = (static_cast<uint64_t>(high) << 32) | low;
            }
            return;
        }
        pos = body + bodySize;
    }
}

// Reads the event table at `at` into the record. False on an offset outside
// the file.
bool LoadEvents(Reader& r, CObject* object, size_t at, bool hasCode) {
    const uint32_t typeCount = r.U32(at);
    for (uint32_t type = 0; r.ok && type < typeCount; ++type) {
        const uint32_t list = r.U32(at + 4 + size_t(type) * 4);
        if (list == 0) continue;
        const uint32_t eventCount = r.U32(list);
        for (uint32_t e = 0; r.ok && e < eventCount; ++e) {
            const uint32_t entry = r.U32(list + 4 + size_t(e) * 4);
            if (entry == 0) continue;
            const int32_t subtype = r.I32(entry);
            const uint32_t actions = r.U32(entry + 4);
            int32_t code = -1;
            if (actions >= 1) {
                const uint32_t action = r.U32(entry + 8);
                if (action != 0) code = r.I32(action + kActionCodeOffset);
            }
            if (!r.ok) break;
            auto* event = new CEvent();
            event->codeIndex = hasCode ? code : -1;
            event->ownerObject = object->index;
            object->ownEvents.push_back(event);
            object->SetEvent(static_cast<int32_t>(type), subtype, event);
        }
    }
    return r.ok;
}

bool LoadFromData(CObject* object, Reader& r, size_t entry, uint8_t version, bool hasCode) {
    object->SetName(DataPackage_TextAt(r.data, r.size, r.U32(entry)));
    int32_t sprite = r.I32(entry + 0x04);
    // Bit 31 marks nothing unless one of bits 28-30 is set too.
    if ((sprite & 0x70000000) == 0) sprite &= 0x7FFFFFFF;
    object->spriteIndex = sprite;
    if (r.U32(entry + 0x08) != 0) {
        object->flags |= kObjectVisible;
    } else {
        object->flags &= ~kObjectVisible;
    }
    if (r.U32(entry + 0x0C) != 0) {
        object->flags |= kObjectManaged;
        g_anyManaged = true;
    }
    if (r.U32(entry + 0x10) != 0) object->flags |= kObjectSolid;
    object->depth = r.I32(entry + 0x14);
    if (r.U32(entry + 0x18) != 0) object->flags |= kObjectPersistent;
    object->parentIndex = r.I32(entry + 0x1C);
    object->maskIndex = r.I32(entry + 0x20);
    size_t events = kEntryPhysicsStart;
    if (version >= 6) {
        object->usesPhysics = r.U32(entry + 0x24) != 0;
        object->physicsSensor = r.U32(entry + 0x28) != 0;
        object->physicsShape = r.I32(entry + 0x2C);
        object->physicsDensity = r.F32(entry + 0x30);
        object->physicsRestitution = r.F32(entry + 0x34);
        object->physicsGroup = r.I32(entry + 0x38);
        object->physicsLinearDamping = r.F32(entry + 0x3C);
        object->physicsAngularDamping = r.F32(entry + 0x40);
        object->physicsVertexCount = r.I32(entry + 0x44);
        size_t vertices = kEntryVerticesOld;
        if (version >= 9) {
            object->physicsFriction = r.F32(entry + 0x48);
            object->physicsAwake = r.U32(entry + 0x4C) != 0;
            object->physicsKinematic = r.U32(entry + 0x50) != 0;
            vertices = kEntryVerticesNew;
        } else {
            object->physicsFriction = 0.2f;
            object->physicsAwake = true;
            object->physicsKinematic = false;
        }
        if (object->usesPhysics) g_anyPhysics = true;
        const int32_t n = object->physicsVertexCount;
        // A count the file cannot hold is not read.
        if (n < 0 || static_cast<uint64_t>(n) * 8 > r.size) {
            r.ok = false;
            return false;
        }
        object->physicsVertices.resize(size_t(n) * 2);
        for (int32_t v = 0; v < n; ++v) {
            object->physicsVertices[size_t(v) * 2] = r.F32(entry + vertices + size_t(v) * 8);
            object->physicsVertices[size_t(v) * 2 + 1] = r.F32(entry + vertices + size_t(v) * 8 + 4);
        }
        events = vertices + size_t(n) * 8;
    }
    if (!r.ok) return false;
    return LoadEvents(r, object, entry + events, hasCode);
}

// ---- completion ----

std::vector<std::pair<CEvent*, CObject*>> g_spreadScratch;

void SpreadOver(CObject* record, CEvent* event, CObject* target) {
    for (CObject* child : target->children) {
        if (record->HasEvent(EVENT_COLLISION, child->index)) continue;
        record->SetEvent(EVENT_COLLISION, child->index, event);
        SpreadOver(record, event, child);
    }
}

void CompleteCollisions(CObject* record) {
    if ((record->flags & kObjectEventsCompleted) != 0) return;
    if (record->parent != nullptr) CompleteCollisions(record->parent);
    g_spreadScratch.clear();
    ObjectEventMap* map = record->events;
    for (int32_t i = 0; i < map->capacity; ++i) {
        if (!map->IsUsed(i) || KeyType(map->entries[i].key) != EVENT_COLLISION) continue;
        CObject* other = Object_FindByIndex(KeySubtype(map->entries[i].key));
        if (other != nullptr && !other->children.empty()) g_spreadScratch.emplace_back(map->entries[i].value, other);
    }
    for (auto& [event, other] : g_spreadScratch) SpreadOver(record, event, other);
    if (record->parent != nullptr) {
        ObjectEventMap* parentMap = record->parent->events;
        for (int32_t i = 0; i < parentMap->capacity; ++i) {
            if (!parentMap->IsUsed(i) || KeyType(parentMap->entries[i].key) != EVENT_COLLISION) continue;
            const int32_t y = KeySubtype(parentMap->entries[i].key);
            if (Object_Exists(y) && !record->HasEvent(EVENT_COLLISION, y)) {
                record->SetEvent(EVENT_COLLISION, y, parentMap->entries[i].value);
            }
        }
    }
    record->flags |= kObjectEventsCompleted;
}

void Object_ResolveInheritance() {
    TableOrder([](CObject* o) {
        if (o->parentIndex < 0 || o->parentIndex > 99999) return;
        CObject* p = Object_FindByIndex(o->parentIndex);
        if (p == nullptr || p == o) return;
        o->parent = p;
        p->children.push_back(o);
    });
    // A parent cycle in a broken package would make the chain endless: such a
    // record keeps its parent index but loses the link that closes the cycle.
    TableOrder([](CObject* o) {
        int32_t hops = 0;
        for (CObject* a = o->parent; a != nullptr; a = a->parent) {
            if (a == o || ++hops > g_objectCount) {
                std::erase(o->parent->children, o);
                o->parent = nullptr;
                return;
            }
        }
    });
    const int64_t start = Timing_Time();
    TableOrder([](CObject* o) {
        for (CObject* a = o->parent; a != nullptr; a = a->parent) {
            ObjectEventMap* map = a->events;
            for (int32_t i = 0; i < map->capacity; ++i) {
                if (!map->IsUsed(i)) continue;
                const int64_t key = map->entries[i].key;
                if (o->events->FindIndex(key) < 0) o->events->Insert(key, map->entries[i].value);
            }
        }
    });
    TableOrder([](CObject* o) { CompleteCollisions(o); });
    g_spreadScratch.clear();
    g_spreadScratch.shrink_to_fit();
    Console_Printf("Collision Event time(microsecs)=%ld\n", static_cast<long>(Timing_Time() - start));
}

void DropNameIndex() {
    delete g_byName;
    g_byName = nullptr;
}

}  // namespace

void Object_CreateTable() {
    Object_FreeTable();
    g_objects = new std::vector<CObject*>();
    g_objectCount = 0;
    g_internalIndex = -1;
    g_anyManaged = false;
    g_anyPhysics = false;
}

bool Object_LoadChunk(const DataPackage_Chunk& chunk) {
    if (g_objects == nullptr) Object_CreateTable();
    uint8_t version = 0;
    ReadGeneralFacts(chunk.data, chunk.size, &version, &g_featureMask);
    const bool hasCode = Code_GetMode() != CODE_MODE_NONE;
    Reader r{chunk.data, chunk.size};
    const uint32_t count = r.U32(chunk.bodyOffset);
    if (!r.ok || chunk.bodySize < 4 || uint64_t(count) * 4 > chunk.bodySize - 4) {
        Console_Printf("OBJT: %u objects do not fit a chunk of %u bytes\n", count, chunk.bodySize);
        return false;
    }
    DropNameIndex();
    g_objects->assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = r.U32(chunk.bodyOffset + 4 + size_t(i) * 4);
        if (entry == 0) continue;
        auto* object = new CObject(static_cast<int32_t>(i));
        (*g_objects)[i] = object;
        if (!LoadFromData(object, r, entry, version, hasCode)) {
            Console_Printf("OBJT: object %u (offset %u) runs past the end of the game file\n", i, entry);
            return false;
        }
    }
    g_objectCount = static_cast<int32_t>(count);
    Object_ResolveInheritance();
    // The internal object closes the table.
    auto* internal = new CObject(static_cast<int32_t>(count));
    char name[sizeof kInternalPrefix + 12];
    snprintf(name, sizeof name, "%s%u", kInternalPrefix, count);
    internal->SetName(name);
    g_objects->push_back(internal);
    g_internalIndex = static_cast<int32_t>(count);
    g_objectCount = static_cast<int32_t>(count) + 1;
    DropNameIndex();
    return true;
}

bool Object_ReadChunk(const DataPackage_Chunk& chunk) {
    Object_CreateTable();
    return Object_LoadChunk(chunk);
}

void Object_FreeTable() {
    if (g_objects == nullptr) return;
    DropNameIndex();
    // Instances that outlive the table (their room is freed later) must not
    // keep pointers to freed records.
    TableOrder([](CObject* o) {
        for (SLinkedListNode* n = o->instancesRecursive.head; n != nullptr; n = n->next) {
            if (n->instance->objectRecord == o) n->instance->objectRecord = nullptr;
            if (n->instance->previousObject == o) n->instance->previousObject = nullptr;
        }
    });
    for (CInstance* inst : g_PendingObjectChanges) inst->objectRecord = inst->previousObject = nullptr;
    if (g_internalIndex >= 0 && g_internalIndex < static_cast<int32_t>(g_objects->size())) {
        delete (*g_objects)[g_internalIndex];
        (*g_objects)[g_internalIndex] = nullptr;
    }
    for (CObject* o : *g_objects) delete o;
    delete g_objects;
    g_objects = nullptr;
    g_objectCount = 0;
    g_internalIndex = -1;
}

CObject* Object_FindByIndex(int32_t index) {
    if (g_objects == nullptr || index < 0 || index >= static_cast<int32_t>(g_objects->size())) return nullptr;
    return (*g_objects)[index];
}

bool Object_Exists(int32_t index) { return Object_FindByIndex(index) != nullptr; }

const char* Object_GetName(int32_t index) {
    CObject* o = Object_FindByIndex(index);
    // A record without a name reads as "" rather than null for the callers that print it.
    if (o == nullptr) return "<undefined>";
    return o->name != nullptr ? o->name : "";
}

int32_t Object_GetIndexByName(const char* text) {
    if (text == nullptr || g_objects == nullptr) return -1;
    // Start-up checks and name look-ups ask for every object by name: index
    // the names once per table. Names are set only while the table is read.
    if (g_byName == nullptr) {
        g_byName = new std::unordered_map<std::string_view, int32_t>();
        g_byName->reserve(g_objects->size());
        // The first record in the table's order keeps a name that two share.
        TableOrder([](CObject* o) {
            if (o->name != nullptr) g_byName->emplace(o->name, o->index);
        });
    }
    auto it = g_byName->find(text);
    return it != g_byName->end() ? it->second : -1;
}

void Object_ListIds(std::vector<int32_t>* out) {
    TableOrder([&](CObject* o) {
        if (o->name != nullptr && strncmp(o->name, kInternalPrefix, kInternalPrefixLength) == 0) return;
        out->push_back(o->index);
    });
}

int32_t Object_Count() { return g_objectCount; }
int32_t Object_InternalIndex() { return g_internalIndex; }

void Object_ClearAllInstanceLists() {
    TableOrder([](CObject* o) { o->ClearInstanceLists(); });
}

void Object_ForEach(void (*fn)(CObject* object, void* user), void* user) {
    TableOrder([&](CObject* o) { fn(o, user); });
}

void Object_ClearSpatialMarks() {
    if (!g_spatialMarked) return;
    TableOrder([](CObject* o) { o->flags &= ~kObjectSpatial; });
    g_spatialMarked = false;
}

bool Object_Prepare() {
    Console_Printf("Preparing %d objects:\n", g_objectCount);
    return true;
}

// ---- per-event object lists ----

namespace {

// Subtypes listed per type (exclusive end); 0 where a type has no lists.
constexpr int32_t kListedSubtypes[kEventTypeCount] = {
    1,    // create
    1,    // destroy
    13,   // alarm
    17,   // step
    0,    // collision
    129,  // keyboard
    129,  // mouse
    129,  // other
    78,   // draw
    129,  // key press
    129,  // key release
    0,    // 11
    0,    // clean-up
    129,  // gesture
    1,    // pre-create
};

struct ObjectList {
    std::vector<int32_t> objects;
};
std::vector<ObjectList> g_lists[kEventTypeCount];
std::vector<uint64_t> g_pairSet;  // (larger index << 32) | smaller index, sorted

// Sorts the pairs and drops repeats: spread by their larger index (an object
// index, below the table's size) in one counting pass, then each run of one
// larger index sorted alone. The same set as one sort of the whole gives; a
// package's thousands of collision events made that sort the biggest part of
// building the lists.
void SortPairs(std::vector<uint64_t>* pairs) {
    uint64_t top = 0;
    for (uint64_t p : *pairs) top = std::max(top, p >> 32);
    if (pairs->size() < 2 || top > 4 * pairs->size() + 65536) {
        std::sort(pairs->begin(), pairs->end());
    } else {
        std::vector<uint32_t> start(size_t(top) + 2, 0);
        for (uint64_t p : *pairs) ++start[size_t(p >> 32) + 1];
        for (size_t h = 1; h < start.size(); ++h) start[h] += start[h - 1];
        std::vector<uint32_t> next(start.begin(), start.end() - 1);
        std::vector<uint64_t> spread(pairs->size());
        for (uint64_t p : *pairs) spread[next[size_t(p >> 32)]++] = p;
        for (size_t h = 0; h + 1 < start.size(); ++h) {
            if (start[h + 1] - start[h] > 1) std::sort(spread.begin() + start[h], spread.begin() + start[h + 1]);
        }
        pairs->swap(spread);
    }
    pairs->erase(std::unique(pairs->begin(), pairs->end()), pairs->end());
}

}  // namespace

void ObjectLists_Build() {
    for (int32_t t = 0; t < kEventTypeCount; ++t) g_lists[t].assign(size_t(kListedSubtypes[t]), ObjectList{});
    // Each object's own events, walked in index order so that every list
    // holds its objects in ascending index order; an object has a few events
    // where the lists have hundreds of subtypes.
    for (int32_t i = 0; i < g_objectCount; ++i) {
        CObject* o = Object_FindByIndex(i);
        if (o == nullptr) continue;
        ObjectEventMap* map = o->events;
        for (int32_t k = 0; k < map->capacity; ++k) {
            if (!map->IsUsed(k)) continue;
            const int32_t t = KeyType(map->entries[k].key);
            const int32_t s = KeySubtype(map->entries[k].key);
            if (t < 0 || t >= kEventTypeCount || s < 0 || s >= kListedSubtypes[t]) continue;
            const CEvent* e = map->entries[k].value;
            if (e == nullptr) continue;
            // An alarm without code still counts its alarm down.
            if (t == EVENT_ALARM || e->codeIndex >= 0) g_lists[t][size_t(s)].objects.push_back(i);
        }
    }
    CreateColPairs();
}

void ObjectLists_Free() {
    for (auto& lists : g_lists) {
        lists.clear();
        lists.shrink_to_fit();
    }
    g_pairSet.clear();
}

const int32_t* ObjectLists_Get(int32_t type, int32_t subtype, int32_t* count) {
    *count = 0;
    if (type < 0 || type >= kEventTypeCount || subtype < 0) return nullptr;
    const std::vector<ObjectList>& lists = g_lists[type];
    if (static_cast<size_t>(subtype) >= lists.size()) return nullptr;
    const std::vector<int32_t>& list = lists[size_t(subtype)].objects;
    *count = static_cast<int32_t>(list.size());
    return list.data();
}

void CreateColPairs() {
    const int64_t start = Timing_Time();
    const bool withPairs = g_anyManaged || g_anyPhysics || (g_featureMask & kFeatureCollisionPairs) != 0;
    g_pairSet.clear();
    int32_t withCollisions = 0;
    for (int32_t i = 0; i < g_objectCount; ++i) {
        CObject* o = Object_FindByIndex(i);
        if (o == nullptr) continue;
        bool any = false;
        ObjectEventMap* map = o->events;
        for (int32_t k = 0; k < map->capacity; ++k) {
            if (!map->IsUsed(k) || KeyType(map->entries[k].key) != EVENT_COLLISION) continue;
            any = true;
            o->flags |= kObjectInCollisionEvent;
            const int32_t x = KeySubtype(map->entries[k].key);
            CObject* other = Object_FindByIndex(x);
            if (other == nullptr) continue;
            other->flags |= kObjectInCollisionEvent;
            if (withPairs) {
                const uint64_t hi = static_cast<uint32_t>(i > x ? i : x);
                const uint64_t lo = static_cast<uint32_t>(i > x ? x : i);
                g_pairSet.push_back(hi << 32 | lo);
            }
        }
        if (any) ++withCollisions;
    }
    SortPairs(&g_pairSet);
    const int64_t micros = Timing_Time() - start;
    Console_Printf(
        "CreateColPairs took %lfs %lld usecs for %d object types obj_col_numb=%d physobjcount=%d resizes %d final "
        "size %d\n",
        micros / 1000000.0, static_cast<long long>(micros), g_objectCount, 0, withPairs ? withCollisions : 0, 0,
        static_cast<int32_t>(g_pairSet.size()));
}

bool ObjectLists_HasPair(int32_t a, int32_t b) {
    const uint64_t hi = static_cast<uint32_t>(a > b ? a : b);
    const uint64_t lo = static_cast<uint32_t>(a > b ? b : a);
    return std::binary_search(g_pairSet.begin(), g_pairSet.end(), hi << 32 | lo);
}

int32_t ObjectLists_PairCount() { return static_cast<int32_t>(g_pairSet.size()); }

void ObjectLists_PairAt(int32_t i, int32_t* low, int32_t* high) {
    const uint64_t pair = g_pairSet[size_t(i)];
    *low = static_cast<int32_t>(pair & 0xFFFFFFFFu);
    *high = static_cast<int32_t>(pair >> 32);
}
