// The asset tag store.
#include "runner/room/TagManager.h"

#include <string.h>

#include "runner/base/Console.h"
#include "runner/base/HashMap.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/PackageRead.h"
#include "runner/room/Asset.h"

namespace {

// LoadFromChunk accepts this version and no other. A chunk with a different number is reported and
// leaves the store empty, but it does not count as refused.
constexpr uint32_t kTagsVersion = 1;
constexpr int32_t kFirstCapacity = 8;
constexpr size_t kFirstResultCapacity = 256;

using TagStringTable = CHashMap<const char*, const char*, StringHashPolicy>;
using AssetTagMap = CHashMap<int32_t, AssetTagList, IntHashPolicy>;

// One store for the whole run, made on first use (its maps allocate from the
// engine allocator, which must not be reached before the program starts).
struct Store {
    // Each text maps to itself: key and value are the same pointer, so looking up equal bytes
    // gives back the one pointer that stands for that tag everywhere else.
    TagStringTable strings{kFirstCapacity};
    AssetTagMap assets{kFirstCapacity};
    std::vector<char*> ownedTexts;  // tags interned at run time
};
// Stays null until S() is first called and is not deleted afterwards, so references into the store
// need no check for its end.
Store* g_store = nullptr;
Store& S() {
    if (g_store == nullptr) g_store = new Store();
    return *g_store;
}

// Packs kind and index into one map key: kind 2 with index 5 gives 0x02000005. The shift is done
// unsigned because a kind of 128 or more reaches the sign bit. Index bits above the low 24 are
// dropped, so callers turn negative indices away before they get here.
int32_t KeyOf(int32_t index, int32_t kind) {
    return static_cast<int32_t>((static_cast<uint32_t>(kind) << 24) | (static_cast<uint32_t>(index) & 0xFFFFFFu));
}

const char* Interned(const char* text) {
    const char* const* found = S().strings.FindValue(text);
    return found != nullptr ? *found : nullptr;
}

// Interns text as it is (the caller keeps it alive for the run).
const char* InternInPlace(const char* text) {
    // The first pointer interned for a text wins. Replacing it would break the pointer comparison
    // for lists that already hold the old one.
    if (const char* existing = Interned(text)) return existing;
    S().strings.Insert(text, text);
    return text;
}

// Expects a text that is not interned yet, which ResolveTags checks first. The copy is needed
// because the caller's text may not outlive the call; ownedTexts remembers it so that Reset can
// free it.
const char* InternCopy(const char* text) {
    const size_t length = strlen(text);
    char* copy = static_cast<char*>(Memory_Alloc(length + 1, __FILE__, __LINE__, false));
    memcpy(copy, text, length + 1);
    S().ownedTexts.push_back(copy);
    S().strings.Insert(copy, copy);
    return copy;
}

// Compares pointers, not characters, so tag must already be an interned string. Callers run their
// texts through ResolveTags first.
bool ListHolds(const AssetTagList& list, const char* tag) {
    for (int32_t i = 0; i < list.count; ++i) {
        if (list.tags[i] == tag) return true;
    }
    return false;
}

void FreeLists() {
    for (int32_t i = 0; i < S().assets.capacity; ++i) {
        // A hash of 0 marks an empty slot, whose value must not be read as a list.
        if (S().assets.entries[i].hash != 0) Memory_Free(S().assets.entries[i].value.tags);
    }
}

// Reads u32 at absolute offset `at` of the package, or fails the read.
struct Reader {
    // The first failed read clears ok, and later reads then give 0 or null without touching the
    // package. This lets the loader do several reads and test ok once afterwards.
    const DataPackage_Chunk& chunk;
    bool ok = true;
    uint32_t U32(uint64_t at) {
        uint32_t v = 0;
        // The offset is compared in 64 bits before it is narrowed to size_t, so a huge offset
        // cannot wrap round to a valid one.
        if (ok && (at > chunk.size || !DataPackage_ReadU32(chunk.data, chunk.size, size_t(at), &v))) ok = false;
        return v;
    }
    const char* Text(uint32_t offset) {
        const char* text = ok ? DataPackage_TextAt(chunk.data, chunk.size, offset) : nullptr;
        if (text == nullptr) ok = false;
        return text;
    }
};

// A chunk whose offsets leave the package: said on the console, the store
// emptied; false.
bool Refuse(const char* what, bool* refused) {
    // Resets the store because earlier tags and records may already be in it when a later one
    // fails; a refused chunk must not leave half a store behind.
    Console_Printf("TAGS: %s does not lie inside the game file\n", what);
    TagManager::Reset();
    *refused = true;
    return false;
}

}  // namespace

void TagManager::Reset() {
    // The order matters: the map slots hold the only pointers to the tag arrays, so these are
    // freed before the map is recreated, and the string map is emptied before the texts its keys
    // point at are freed.
    FreeLists();
    S().assets.Create(kFirstCapacity);
    S().strings.Create(kFirstCapacity);
    for (char* text : S().ownedTexts) Memory_Free(text);
    S().ownedTexts.clear();
}

bool TagManager::LoadFromChunk(const DataPackage_Chunk& chunk, bool* refused) {
    *refused = false;
    Reset();
    Reader r{chunk};
    // All offsets are absolute in the package, not relative to the body, so both bounds are kept
    // in the same terms.
    const uint64_t body = chunk.bodyOffset;
    const uint64_t end = body + chunk.bodySize;
    // A body too short for its version word reads as version 0.
    const uint32_t version = chunk.bodySize >= 4 ? r.U32(body) : 0;
    if (version != kTagsVersion) {
        // An error line: it goes to the error console, whose copy is the "-output" file.
        OutputConsole->Output("unknown TAGS_VERSION:%d expected:%d\n", int(version), int(kTagsVersion));
        return false;
    }
    if (!r.ok || body + 8 > end) return Refuse("the header", refused);
    const uint32_t tagCount = r.U32(body + 4);
    // The 12 bytes are version, tag count and the asset count that follows the offsets: 3 tags
    // need 12 + 12 = 24 bytes. The product is taken in 64 bits so that a huge count cannot wrap
    // past the test.
    if (body + 12 + 4 * uint64_t(tagCount) > end) return Refuse("the tag list", refused);
    for (uint32_t i = 0; i < tagCount; ++i) {
        const char* text = r.Text(r.U32(body + 8 + 4 * uint64_t(i)));
        if (!r.ok) return Refuse("a tag text", refused);
        InternInPlace(text);
    }
    const uint64_t assetsAt = body + 8 + 4 * uint64_t(tagCount);
    const uint32_t assetCount = r.U32(assetsAt);
    if (assetsAt + 4 + 4 * uint64_t(assetCount) > end) return Refuse("the asset list", refused);
    for (uint32_t a = 0; a < assetCount; ++a) {
        // A record may lie anywhere in the package, so it is checked against the package size and
        // not against the end of the body.
        const uint64_t record = r.U32(assetsAt + 4 + 4 * uint64_t(a));
        const int32_t key = static_cast<int32_t>(r.U32(record));
        const uint32_t count = r.U32(record + 4);
        // Checking count before the allocation limits the array to what the package can really
        // hold.
        if (!r.ok || record + 8 + 4 * uint64_t(count) > chunk.size) return Refuse("an asset record", refused);
        AssetTagList list;
        list.count = list.capacity = static_cast<int32_t>(count);
        list.tags = static_cast<const char**>(
            Memory_Alloc(sizeof(const char*) * (count > 0 ? count : 1), __FILE__, __LINE__, true));
        for (uint32_t k = 0; k < count && r.ok; ++k) {
            const char* text = r.Text(r.U32(record + 8 + 4 * uint64_t(k)));
            // The same text as a listed tag is that tag, wherever its bytes lie.
            if (r.ok) list.tags[k] = InternInPlace(text);
        }
        if (!r.ok) {
            // The list is not in the map yet, so the Reset inside Refuse cannot reach its array;
            // it has to be freed here.
            Memory_Free(list.tags);
            return Refuse("an asset's tag text", refused);
        }
        // A key given twice keeps the later record.
        if (AssetTagList* old = S().assets.FindValue(key)) Memory_Free(old->tags);
        S().assets.Insert(key, list);
    }
    return true;
}

// Compacts the caller's array as it goes. kept never runs ahead of i, so no unread text is
// overwritten. With "a" and "b" known and add false, {"a", "x", null, "b"} becomes the interned a
// and b, and 2 is returned. Repeated texts are kept repeated.
int32_t TagManager::ResolveTags(const char** texts, int32_t n, bool add) {
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        const char* text = texts[i];
        if (text == nullptr) continue;
        const char* tag = Interned(text);
        if (tag == nullptr && add && text[0] != '\0') tag = InternCopy(text);
        if (tag != nullptr) texts[kept++] = tag;
    }
    return kept;
}

const AssetTagList* TagManager::GetTags(int32_t index, int32_t kind) {
    if (index < 0) return nullptr;
    return S().assets.FindValue(KeyOf(index, kind));
}

bool TagManager::AddTags(int32_t index, int32_t kind, const char** texts, int32_t n) {
    if (index < 0) return false;
    const int32_t key = KeyOf(index, kind);
    // The asset gets its entry even if no text turns out to be usable; GetTags then gives an empty
    // list instead of null.
    if (S().assets.FindValue(key) == nullptr) S().assets.Insert(key, AssetTagList());
    AssetTagList* list = S().assets.FindValue(key);
    const int32_t kept = ResolveTags(texts, n, true);
    // Makes room for the case that none of the tags is listed yet: 2 listed and 3 kept ask for 5
    // entries. Duplicates then leave spare capacity.
    if (list->count + kept > list->capacity) {
        const int32_t capacity = list->count + kept;
        auto* grown = static_cast<const char**>(
            Memory_Alloc(sizeof(const char*) * size_t(capacity), __FILE__, __LINE__, true));
        if (list->count > 0) memcpy(grown, list->tags, sizeof(const char*) * size_t(list->count));
        Memory_Free(list->tags);
        list->tags = grown;
        list->capacity = capacity;
    }
    const int32_t before = list->count;
    for (int32_t i = 0; i < kept; ++i) {
        // The test runs against the list as it grows, so a tag passed twice in one call is added
        // once.
        if (!ListHolds(*list, texts[i])) list->tags[list->count++] = texts[i];
    }
    return list->count > before;
}

bool TagManager::RemoveTags(int32_t index, int32_t kind, const char** texts, int32_t n) {
    if (index < 0) return false;
    AssetTagList* list = S().assets.FindValue(KeyOf(index, kind));
    if (list == nullptr) return false;
    // With add false, a text that is not a tag drops out here instead of being interned just to be
    // removed.
    const int32_t kept = ResolveTags(texts, n, false);
    bool removed = false;
    for (int32_t i = 0; i < kept; ++i) {
        for (int32_t j = 0; j < list->count; ++j) {
            if (list->tags[j] != texts[i]) continue;
            // Fills the gap with the last tag, so removing B from A, B, C, D leaves A, D, C. The
            // array keeps its capacity.
            list->tags[j] = list->tags[--list->count];
            removed = true;
            break;
        }
    }
    return removed;
}

bool TagManager::ClearTags(int32_t index, int32_t kind) {
    if (index < 0) return false;
    AssetTagList* list = S().assets.FindValue(KeyOf(index, kind));
    if (list == nullptr) return false;
    // Keeps the array and the asset's entry for later tags. The result is true even if the list
    // was already empty.
    list->count = 0;
    return true;
}

bool TagManager::HasTags(int32_t index, int32_t kind, const char** texts, int32_t n, bool all) {
    const AssetTagList* list = GetTags(index, kind);
    if (list == nullptr) return false;
    const int32_t kept = ResolveTags(texts, n, false);
    // A dropped text, whether null or unknown, is one the asset cannot carry, so "all" fails at
    // once.
    if (all && kept < n) return false;
    for (int32_t i = 0; i < kept; ++i) {
        const bool holds = ListHolds(*list, texts[i]);
        if (all && !holds) return false;
        if (!all && holds) return true;
    }
    // Reached when no tag decided the matter. With no texts at all, an asset that has an entry
    // gives true for "all" and false for "any".
    return all;
}

namespace {

// Calls fn(key) for each asset carrying any of the tags, in slot order.
template <typename Fn>
void ForEachTagged(const char** texts, int32_t n, Fn fn) {
    const int32_t kept = TagManager::ResolveTags(texts, n, false);
    if (kept == 0) return;
    for (int32_t slot = 0; slot < S().assets.capacity; ++slot) {
        const auto& e = S().assets.entries[slot];
        if (e.hash == 0) continue;
        bool match = false;
        // Stops at the first tag found, so an asset carrying several of the tags is still passed
        // to fn once.
        for (int32_t i = 0; i < kept && !match; ++i) match = ListHolds(e.value, texts[i]);
        if (match) fn(e.key);
    }
}

}  // namespace

void TagManager::GetAssetIdsWithTags(const char** texts, int32_t n, int32_t kind, std::vector<int32_t>* out,
                                     std::vector<int32_t>* kinds) {
    out->reserve(kFirstResultCapacity);
    ForEachTagged(texts, n, [&](int32_t key) {
        // Undoes KeyOf: 0x02000005 gives kind 2 and index 5. The unsigned shift keeps kinds of 128
        // and more positive.
        const int32_t assetKind = static_cast<int32_t>(static_cast<uint32_t>(key) >> 24);
        if (kind != -1 && assetKind != kind) return;
        // Results are appended without clearing the vectors, and both are pushed together so that
        // equal positions describe the same asset.
        out->push_back(key & 0xFFFFFF);
        if (kinds != nullptr) kinds->push_back(assetKind);
    });
}

void TagManager::GetAssetNamesWithTags(const char** texts, int32_t n, std::vector<const char*>* out) {
    out->reserve(kFirstResultCapacity);
    ForEachTagged(texts, n, [&](int32_t key) {
        const char* name = Asset_GetName(key & 0xFFFFFF, static_cast<int32_t>(static_cast<uint32_t>(key) >> 24));
        if (name != nullptr) out->push_back(name);
    });
}

bool Tags_ReadChunk(const DataPackage_Chunk& chunk) {
    bool refused = false;
    // The bool result is ignored because it is also false for another version; only the refused
    // flag tells the two apart.
    TagManager::LoadFromChunk(chunk, &refused);
    // A chunk of another version leaves the store empty and the load goes on.
    return !refused;
}
