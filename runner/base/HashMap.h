// Open-addressing hash maps of the runtime: Robin Hood probing over a
// power-of-two table, a load limit of 0.6, early exit on probe length and
// backward-shift removal (no tombstones).
//
// Invariants:
// - capacity is a power of two and mask = capacity - 1;
// - an entry with hash 0 is empty; every stored hash is in 1..0x7FFFFFFF (a key
//   whose hash computes to 0 is stored with hash 1, and keys are compared, so it
//   can neither look empty nor be confused with another key);
// - along a probe chain no entry is farther from its home than the entry before
//   it plus one, so a lookup stops at the first entry closer to home than itself.
#pragma once

#include <stdint.h>
#include <string.h>

#include <atomic>

#include "runner/base/MemoryManager.h"
#include "runner/base/Murmur3.h"

struct RValue;

// Hash of an integer key: a wrapping 32-bit multiply by the golden ratio.
inline uint32_t Hash_Int(uint32_t k) { return 1u + k * 0x9E3779B1u; }
inline bool Hash_IntEqual(int32_t a, int32_t b) { return a == b; }

// Key policies: the hash of a key (before the empty-entry guard) and key equality.
struct VarHashPolicy {
    static uint32_t Hash(int32_t id) { return static_cast<uint32_t>(id + 1) & 0x7FFFFFFFu; }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};
struct PtrHashPolicy {
    static uint32_t Hash(const void* p) {
        int64_t v = reinterpret_cast<intptr_t>(p) >> 6;
        return (static_cast<uint32_t>(v) * 7u + 1u) & 0x7FFFFFFFu;
    }
    static bool Equal(const void* a, const void* b) { return a == b; }
};
struct IntHashPolicy {
    static uint32_t Hash(int32_t k) { return Hash_Int(static_cast<uint32_t>(k)) & 0x7FFFFFFFu; }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};
// Texts compared by content (the keys stay the caller's pointers).
struct StringHashPolicy {
    static uint32_t Hash(const char* text) { return Hash_String(text) & 0x7FFFFFFFu; }
    static bool Equal(const char* a, const char* b) { return strcmp(a, b) == 0; }
};

template <typename K, typename V, typename Policy>
class CHashMap {
public:
    struct Element {
        V value;
        K key;
        int32_t hash;  // 0: empty
    };
    // Called on an entry that is replaced, removed or moved by a shrink.
    typedef void (*EntryHook)(K* key, Element* entry);

    int32_t capacity = 0;
    int32_t count = 0;
    int32_t mask = 0;
    int32_t growThreshold = 0;
    Element* entries = nullptr;
    EntryHook entryHook = nullptr;

    CHashMap() = default;
    explicit CHashMap(int32_t firstCapacity) { Create(firstCapacity); }
    ~CHashMap() { Destroy(); }
    CHashMap(const CHashMap&) = delete;
    CHashMap& operator=(const CHashMap&) = delete;

    // capacity must be a power of two.
    void Create(int32_t firstCapacity) {
        Destroy();
        Allocate(firstCapacity);
        count = 0;
    }

    void Destroy() {
        Memory_Free(entries, 0);
        entries = nullptr;
        capacity = count = mask = growThreshold = 0;
    }

    // Adds the pair, or replaces the value of an existing key.
    void Insert(K key, V value) {
        if (growThreshold < count) Grow();
        ++count;
        InsertCarried(HashOf(key), key, value, true);
    }

    Element* Find(K key) const {
        int32_t i = FindIndex(key);
        return i < 0 ? nullptr : &entries[i];
    }

    V* FindValue(K key) const {
        Element* e = Find(key);
        return e ? &e->value : nullptr;
    }

    int32_t FindIndex(K key) const {
        if (capacity == 0) return -1;
        const int32_t h = HashOf(key);
        const int32_t home = h & mask;
        // Most keys sit in their home slot: it is tested before the walk.
        const Element& first = entries[home];
        if (first.hash == h && Policy::Equal(first.key, key)) return home;
        if (first.hash == 0) return -1;
        return ProbeFrom(h, key, home);
    }

    bool Remove(K key) {
        int32_t i = FindIndex(key);
        if (i < 0) return false;
        if (entryHook) entryHook(&entries[i].key, &entries[i]);
        int32_t j = (i + 1) & mask;
        while (entries[j].hash != 0 && ProbeDistance(entries[j].hash, j) != 0) {
            entries[i] = entries[j];
            i = j;
            j = (j + 1) & mask;
        }
        entries[i].hash = 0;
        --count;
        return true;
    }

    // Re-inserts every entry into storage of the smallest power of two not below
    // max(minimum, count * 5/3), when that is not larger than the current size.
    void Shrink(int32_t minimum) {
        int32_t want = static_cast<int32_t>(count * 1.6666666);
        if (want < minimum) want = minimum;
        int32_t newCapacity = 1;
        while (newCapacity < want) newCapacity <<= 1;
        if (newCapacity > capacity) return;
        Rehash(newCapacity, true);
    }

    // Storage-order iteration: for (i = 0; i < capacity; ++i) if (IsUsed(i)) ...
    bool IsUsed(int32_t i) const { return entries[i].hash > 0; }

protected:
    static int32_t HashOf(K key) {
        uint32_t h = Policy::Hash(key);
        return h == 0 ? 1 : static_cast<int32_t>(h);
    }

    // The walk of a lookup past the home slot, which held another key.
    int32_t ProbeFrom(int32_t h, K key, int32_t home) const {
        int32_t i = (home + 1) & mask;
        for (int32_t dist = 1;; ++dist) {
            const Element& e = entries[i];
            if (e.hash == 0 || ProbeDistance(e.hash, i) < dist) return -1;
            if (e.hash == h && Policy::Equal(e.key, key)) return i;
            i = (i + 1) & mask;
        }
    }

private:
    int32_t ProbeDistance(int32_t hash, int32_t slot) const { return (capacity + slot - (hash & mask)) & mask; }

    void Allocate(int32_t newCapacity) {
        capacity = newCapacity;
        mask = newCapacity - 1;
        growThreshold = static_cast<int32_t>(static_cast<float>(newCapacity) * 0.6f);
        entries = static_cast<Element*>(Memory_Alloc(sizeof(Element) * static_cast<size_t>(newCapacity), __FILE__, __LINE__, true));
    }

    void Grow() { Rehash(capacity == 0 ? 8 : capacity * 2, false); }

    void Rehash(int32_t newCapacity, bool callHook) {
        Element* old = entries;
        int32_t oldCapacity = capacity;
        Allocate(newCapacity);
        for (int32_t i = 0; i < oldCapacity; ++i) {
            if (old[i].hash <= 0) continue;
            if (callHook && entryHook) entryHook(&old[i].key, &old[i]);
            InsertCarried(old[i].hash, old[i].key, old[i].value, false);
        }
        Memory_Free(old, 0);
    }

    // Places the carried entry; with canReplace an equal key at its own probe
    // distance is overwritten (and the count raised by the caller is undone).
    void InsertCarried(int32_t h, K key, V value, bool canReplace) {
        int32_t i = h & mask;
        int32_t dist = 0;
        for (;;) {
            Element& e = entries[i];
            if (e.hash == 0) {
                e.value = value;
                e.key = key;
                e.hash = h;
                return;
            }
            int32_t own = ProbeDistance(e.hash, i);
            if (own < dist) {
                Element carried{value, key, h};
                value = e.value;
                key = e.key;
                h = e.hash;
                e = carried;
                dist = own;
                canReplace = false;  // the evicted entry is already unique
            } else if (canReplace && own == dist && e.hash == h && Policy::Equal(e.key, key)) {
                if (entryHook) entryHook(&e.key, &e);
                e.value = value;
                e.key = key;
                --count;
                return;
            }
            i = (i + 1) & mask;
            ++dist;
        }
    }
};

// The variables of a managed object: id -> the variable's value cell.
//
// A key found away from its home slot leaves that slot as the map's hint:
// game code reads the same variable of an object again and again, and the
// next lookup of it whose home slot holds another key tries the hint before
// the walk. The hint is only a guess and is taken only when, within the
// current storage, it holds the very key looked for, so a rehash, a removal
// or a new storage leaves it harmless. It is the map's own and atomic: a map
// read on two threads at once races on nothing.
class VarHashMap : public CHashMap<int32_t, RValue*, VarHashPolicy> {
public:
    VarHashMap() { Create(8); }

    // The cell of id, or null.
    RValue* FindCell(int32_t id) const {
        if (capacity == 0) return nullptr;
        const int32_t h = HashOf(id);
        const int32_t home = h & mask;
        const Element& first = entries[home];
        if (first.hash == h && first.key == id) return first.value;
        if (first.hash == 0) return nullptr;
        const int32_t hint = m_hint.load(std::memory_order_relaxed);
        if (hint >= 0 && hint < capacity && entries[hint].hash == h && entries[hint].key == id) {
            return entries[hint].value;
        }
        const int32_t i = ProbeFrom(h, id, home);
        if (i < 0) return nullptr;
        m_hint.store(i, std::memory_order_relaxed);
        return entries[i].value;
    }

private:
    mutable std::atomic<int32_t> m_hint{-1};
};

// Pointer-keyed map (the object container, the collector's remembered sets).
class PtrHashMap : public CHashMap<void*, void*, PtrHashPolicy> {
public:
    explicit PtrHashMap(int32_t firstCapacity = 8) { Create(firstCapacity); }
};

// Name -> id maps (variable names, built-in variable names). Keys are the
// caller's texts; the map copies nothing.
class VarNameMap : public CHashMap<const char*, int32_t, StringHashPolicy> {
public:
    explicit VarNameMap(int32_t firstCapacity = 8) { Create(firstCapacity); }
    // The id entered for name, or -1.
    int32_t FindId(const char* name) const {
        if (name == nullptr) return -1;
        const int32_t* id = FindValue(name);
        return id ? *id : -1;
    }
};

// Integer-keyed maps with 8- or 16-byte values.
struct HashValue16 {
    uint64_t a;
    uint64_t b;
};
class IntHashMap8 : public CHashMap<int32_t, uint64_t, IntHashPolicy> {
public:
    IntHashMap8() { Create(8); }
};
class IntHashMap16 : public CHashMap<int32_t, HashValue16, IntHashPolicy> {
public:
    IntHashMap16() { Create(8); }
};
