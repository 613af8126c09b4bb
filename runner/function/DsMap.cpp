// The map container: a chained hash table with a fixed number of buckets,
// keyed by a CRC-32 of the key. Iteration walks the buckets in order and each
// chain in insertion order.
#include <string.h>

#include "runner/base/Crc32.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"

namespace {

// The hash runs the CRC-32 register from 0xFFFFFFFF without the final
// inversion, so the bucket order (and with it the iteration order that saved
// texts keep) is that of the stored form.
uint32_t RawCrc(const void* data, size_t size) { return Crc32_Update(data, size); }

// Two doubles share a hash when their bits are the same, since the eight raw bytes go into the CRC
// with no rounding or tolerance.
uint32_t HashDouble(double d) { return RawCrc(&d, sizeof d); }

// One collectable half is enough. The map then needs a proxy, because the collector reaches the
// keys and values of a map through DS_GCProxy::Mark.
bool IsCollectablePair(const RValue* key, const RValue* value) {
    return Ds_IsCollectable(key) || Ds_IsCollectable(value);
}

// Only Set asks this question. Kinds above 15 are refused by number alone; arrays, pointers and
// objects pass and are hashed by their payload bits.
bool IllegalKeyKind(uint32_t kind) {
    if (kind > 15) return true;
    switch (kind) {
    case VALUE_VEC3:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR:
    case VALUE_NULL:
    case VALUE_ITERATOR: return true;
    default: return false;
    }
}

DsMapEntry* NewEntry(const RValue* key, const RValue* value) {
    DsMapEntry* entry = static_cast<DsMapEntry*>(Memory_Alloc(sizeof(DsMapEntry), __FILE__, __LINE__, true));
    Value_CopyInto(&entry->key, key);
    Value_CopyInto(&entry->value, value);
    return entry;
}

// Releases the key and value but does not follow a list or map mark in the value. Nested
// containers are destroyed only where Ds_DestroyNested is called first, as CDS_Map::Clear does.
void FreeEntry(DsMapEntry* entry) {
    Value_Free(&entry->key);
    Value_Free(&entry->value);
    Memory_Free(entry, 0);
}

}  // namespace

// Keys that should find each other must hash alike here, because Find compares hashes before it
// compares keys.
uint32_t DsMap_KeyHash(const RValue* key) {
    switch (Value_Kind(key)) {
    case VALUE_REAL: return HashDouble(key->real);
    case VALUE_STRING: {
        const char* text = key->str != nullptr ? key->str->text : nullptr;
        // The constant is the register before it has taken in a byte, so a string without text
        // hashes like one of length zero.
        return text == nullptr ? 0xFFFFFFFFu : RawCrc(text, strlen(text));
    }
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_VEC3:
    case VALUE_OBJECT:
    case VALUE_VEC4:
    case VALUE_VEC44:
    // These kinds hash by payload, not content: two separate arrays with equal elements count as
    // different keys.
    case VALUE_ACCESSOR: return RawCrc(&key->bits, sizeof key->bits);
    case VALUE_UNDEFINED:
    case VALUE_UNSET: return 0;
    // Other kinds are turned into a double first, so a key that converts to 5 hashes exactly like
    // the real 5.0 and lands in the same bucket.
    default: return HashDouble(Value_ToReal(key));
    }
}

// ---- the hash table ----

DsHashTable::DsHashTable(int32_t bucketCount) : mask(bucketCount - 1), count(0) {
    // Neither the buckets' first and last nor a new node's next is set by hand, so the allocations
    // here and in Insert must arrive zeroed. Any count of 1 or more gives a valid index, but only
    // a power of two uses every bucket: 256 gives mask 255, while 6 gives mask 5 and selects just
    // buckets 0, 1, 4 and 5.
    buckets = static_cast<DsHashBucket*>(
        Memory_Alloc(sizeof(DsHashBucket) * static_cast<size_t>(bucketCount), __FILE__, __LINE__, true));
}

DsHashTable::~DsHashTable() {
    Clear();
    Memory_Free(buckets, 0);
}

// Appends at the tail, which keeps each chain in insertion order. It does not look for an equal
// key; callers such as Add and Set do that first. The table owns the entry from here on.
void DsHashTable::Insert(uint32_t hash, DsMapEntry* entry) {
    DsHashNode* node = static_cast<DsHashNode*>(Memory_Alloc(sizeof(DsHashNode), __FILE__, __LINE__, true));
    node->hash = hash;
    node->entry = entry;
    DsHashBucket& b = buckets[hash & static_cast<uint32_t>(mask)];
    node->prev = b.last;
    if (b.last != nullptr) {
        b.last->next = node;
    } else {
        b.first = node;
    }
    b.last = node;
    ++count;
}

// Takes the node out of its chain but frees neither node nor entry. The bucket is found again from
// the stored hash, so that hash must not change while the node is linked.
void DsHashTable::Unlink(DsHashNode* node) {
    DsHashBucket& b = buckets[node->hash & static_cast<uint32_t>(mask)];
    if (node->prev != nullptr) {
        node->prev->next = node->next;
    } else {
        b.first = node->next;
    }
    if (node->next != nullptr) {
        node->next->prev = node->prev;
    } else {
        b.last = node->prev;
    }
    --count;
}

void DsHashTable::Clear() {
    for (int32_t i = mask; i >= 0; --i) {
        DsHashNode* node = buckets[i].first;
        while (node != nullptr) {
            // The successor is read before the node is freed, as the link lies inside the freed
            // block.
            DsHashNode* next = node->next;
            FreeEntry(node->entry);
            Memory_Free(node, 0);
            --count;
            node = next;
        }
        buckets[i].first = nullptr;
        buckets[i].last = nullptr;
    }
}

// ---- the map ----

CDS_Map::CDS_Map(int32_t bucketCount) {
    // A count below 1 cannot address a bucket array, and one beyond the
    // allocator's largest block cannot be made: such maps get the default.
    if (bucketCount < 1 || bucketCount > kDsMaxSlots / 2) bucketCount = 256;
    table = new DsHashTable(bucketCount);
}

CDS_Map::~CDS_Map() {
    Clear();
    delete table;
    Ds_DetachProxy(&proxy);
}

DsHashNode* CDS_Map::FirstNode() const {
    for (int32_t i = 0; i <= table->mask; ++i) {
        if (table->buckets[i].first != nullptr) return table->buckets[i].first;
    }
    return nullptr;
}

DsHashNode* CDS_Map::NextNode(const DsHashNode* node) const {
    if (node->next != nullptr) return node->next;
    // At the end of a chain the search resumes in the bucket after this node's own. With mask 7
    // and a node in bucket 3, buckets 4 to 7 are tried, and null means the walk is over.
    for (int32_t i = static_cast<int32_t>(node->hash & static_cast<uint32_t>(table->mask)) + 1; i <= table->mask; ++i) {
        if (table->buckets[i].first != nullptr) return table->buckets[i].first;
    }
    return nullptr;
}

DsMapEntry* CDS_Map::Find(const RValue* key) {
    uint32_t hash = DsMap_KeyHash(key);
    for (DsHashNode* n = table->buckets[hash & static_cast<uint32_t>(table->mask)].first; n != nullptr; n = n->next) {
        // The full hash is tested because a bucket mixes hashes: with 256 buckets, 0x105 and 0x205
        // both land in bucket 5. It also comes before the tolerance of Ds_Compare, so reals that
        // are merely close, and hash differently, stay separate keys.
        if (n->hash == hash && Ds_Compare(&n->entry->key, key) == 0) return n->entry;
    }
    return nullptr;
}

void CDS_Map::AppendEntry(const RValue* key, const RValue* value) {
    table->Insert(DsMap_KeyHash(key), NewEntry(key, value));
}

bool CDS_Map::Add(const RValue* key, const RValue* value) {
    // An existing key keeps its old value, and false tells the caller that nothing was stored.
    if (Find(key) != nullptr) return false;
    bool collectable = IsCollectablePair(key, value);
    if (collectable) Ds_EnsureProxy(&proxy, DS_KIND_MAP, this);
    // The proxy stays on the root stack while the new entry takes its references; a pair with
    // nothing collectable needs no hold.
    DsRootHold hold(collectable ? proxy : nullptr);
    AppendEntry(key, value);
    return true;
}

bool CDS_Map::AddNamed(const char* name, double number, const char* text) {
    TempValue key;
    TempValue value;
    Value_InitString(&key.v, name);
    if (text != nullptr) {
        Value_InitString(&value.v, text);
    } else {
        Value_InitReal(&value.v, number);
    }
    return Add(&key.v, &value.v);
}

// Stores whether or not the key exists. An existing entry is overwritten in place, so its position
// in the iteration order does not change.
void CDS_Map::Set(const RValue* key, const RValue* value, RValue* previous) {
    if (IllegalKeyKind(Value_Kind(key))) Error_ReportRuntime("Illegal key type for ds_map");
    bool collectable = IsCollectablePair(key, value);
    if (collectable) Ds_EnsureProxy(&proxy, DS_KIND_MAP, this);
    DsMapEntry* entry = Find(key);
    // Must come before the store, which overwrites the old value. For an absent key the caller
    // receives the new value instead.
    if (previous != nullptr) Value_Copy(previous, entry != nullptr ? &entry->value : value);
    DsRootHold hold(collectable ? proxy : nullptr);
    if (entry != nullptr) {
        Ds_StoreHeld(&entry->key, key);
        Ds_StoreHeld(&entry->value, value);
    } else {
        AppendEntry(key, value);
    }
}

// The result tells whether the key was already there, not whether something was stored: an absent
// key is added and still answers false. Unlike Set, it leaves the stored key as it is.
bool CDS_Map::Replace(const RValue* key, const RValue* value) {
    DsMapEntry* entry = Find(key);
    if (entry == nullptr) {
        Add(key, value);
        return false;
    }
    bool collectable = Ds_IsCollectable(value);
    if (collectable) Ds_EnsureProxy(&proxy, DS_KIND_MAP, this);
    DsRootHold hold(collectable ? proxy : nullptr);
    Ds_StoreHeld(&entry->value, value);
    return true;
}

void CDS_Map::Delete(const RValue* key) {
    uint32_t hash = DsMap_KeyHash(key);
    for (DsHashNode* n = table->buckets[hash & static_cast<uint32_t>(table->mask)].first; n != nullptr; n = n->next) {
        if (n->hash != hash || Ds_Compare(&n->entry->key, key) != 0) continue;
        table->Unlink(n);
        FreeEntry(n->entry);
        Memory_Free(n, 0);
        // Leaving at once matters, because the loop step would read the next link of the node just
        // freed.
        return;
    }
}

RValue* CDS_Map::FirstKey() {
    DsHashNode* n = FirstNode();
    return n != nullptr ? &n->entry->key : nullptr;
}

// Walks the buckets downwards and takes the tail of the first one in use, which is the node a
// forward walk reaches last.
RValue* CDS_Map::LastKey() {
    for (int32_t i = table->mask; i >= 0; --i) {
        if (table->buckets[i].last != nullptr) return &table->buckets[i].last->entry->key;
    }
    return nullptr;
}

// Scans from the first node, so stepping through a whole map this way costs quadratic time. Null
// stands both for an absent key and for the last one.
RValue* CDS_Map::NextKey(const RValue* key) {
    uint32_t hash = DsMap_KeyHash(key);
    for (DsHashNode* n = FirstNode(); n != nullptr; n = NextNode(n)) {
        if (Ds_Compare(&n->entry->key, key) == 0 && DsMap_KeyHash(&n->entry->key) == hash) {
            DsHashNode* next = NextNode(n);
            return next != nullptr ? &next->entry->key : nullptr;
        }
    }
    return nullptr;
}

RValue* CDS_Map::PreviousKey(const RValue* key) {
    DsHashNode* previous = nullptr;
    for (DsHashNode* n = FirstNode(); n != nullptr; n = NextNode(n)) {
        if (Ds_Compare(&n->entry->key, key) == 0) return previous != nullptr ? &previous->entry->key : nullptr;
        // Trails one node behind the scan. It is still null when the first key matches, so that
        // key has no predecessor.
        previous = n;
    }
    return nullptr;
}

// Works in two passes. The first destroys nested lists and maps and empties the values while every
// node stays linked, so the walk remains valid; the second frees nodes and entries. The lock is
// taken again here even when a built-in already holds it, so it has to be re-entrant.
void CDS_Map::Clear() {
    DsMutexHold hold;
    // Stamps this map before any value is followed, so a nested mark that leads back to it is
    // ignored and the map is not deleted during its own clear.
    Ds_BeginClear(&visitStamp);
    for (DsHashNode* n = FirstNode(); n != nullptr; n = NextNode(n)) {
        Ds_DestroyNested(&n->entry->value);
        Value_Free(&n->entry->key);
        // Once released, each half becomes undefined, so the FreeEntry call in the second pass
        // does not release the same reference twice.
        Value_InitUndefined(&n->entry->key);
        Value_Free(&n->entry->value);
        Value_InitUndefined(&n->entry->value);
    }
    Ds_EndClear();
    table->Clear();
    Ds_DetachProxy(&proxy);
}

void CDS_Map::Assign(const CDS_Map* source) {
    // A map copied onto itself keeps its entries: clearing first would empty
    // the source too and lose them all.
    if (source == this) return;
    // Frees the old entries without destroying the lists or maps their values name; that is left
    // to Clear.
    table->Clear();
    // A source with a proxy may hold collectable values, so this map gets its own proxy before the
    // first entry is copied.
    if (proxy == nullptr && source->proxy != nullptr) Ds_EnsureProxy(&proxy, DS_KIND_MAP, this);
    DsRootHold hold(proxy);
    for (DsHashNode* n = source->FirstNode(); n != nullptr; n = source->NextNode(n)) {
        // Goes straight to AppendEntry, since the table was just emptied and the source's keys are
        // already distinct. Copying in walk order also keeps the relative order within each chain
        // when both maps have the same bucket count.
        AppendEntry(&n->entry->key, &n->entry->value);
    }
}
