// Asset tags: a set of text tags per asset, read from the package's "TAGS"
// chunk and changed by game code.
//
// Every tag text is interned once; everywhere else in the store a tag is its
// interned string, so tags compare by pointer identity (and so, as texts,
// byte by byte: tags are case-sensitive). Assets are keyed by AssetKey: kind in
// bits 24-31, index & 0xFFFFFF in bits 0-23 (scripts by their id,
// 100000 + index). Tag texts read from the package are used in place; texts
// interned at run time are copies the store owns.
//
// The store is emptied when a package is read and filled by the TAGS reader;
// a package without the chunk leaves it empty. Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

struct DataPackage_Chunk;

// The tags of one asset: count of `capacity` entries in use, in the order they
// were added (a removal moves the last tag into the gap).
struct AssetTagList {
    int32_t count = 0;
    int32_t capacity = 0;
    const char** tags = nullptr;  // interned strings; owned array
};

namespace TagManager {

// Empties the store: both maps back to 8 empty slots, run-time texts freed.
void Reset();
// Fills the store from a "TAGS" body (see the chunk writer in tools/pack):
// u32 version (1), u32 N, N tag text offsets, u32 M, M asset record offsets;
// a record is {i32 asset key, i32 K, K tag text offsets}. Another version
// prints "unknown TAGS_VERSION:%d expected:%d\n" and leaves the store empty
// (false). Offsets, counts and texts that do not lie inside the package
// refuse the chunk (false, with a console line) and leave the store empty.
bool LoadFromChunk(const DataPackage_Chunk& chunk, bool* refused);

// Rewrites texts[0..n) in place to the interned strings of the texts that are
// tags, in order, and gives how many were kept. With `add`, a non-empty text
// that is not a tag yet becomes one (an empty text is dropped even then).
int32_t ResolveTags(const char** texts, int32_t n, bool add);

const AssetTagList* GetTags(int32_t index, int32_t kind);
bool AddTags(int32_t index, int32_t kind, const char** texts, int32_t n);
bool RemoveTags(int32_t index, int32_t kind, const char** texts, int32_t n);
bool ClearTags(int32_t index, int32_t kind);
// all: every text must be a tag the asset carries; else any one of them.
bool HasTags(int32_t index, int32_t kind, const char** texts, int32_t n, bool all);
// Indices of the assets of `kind` (-1: every kind) carrying any of the tags,
// with each one's kind in *kinds when given, in the store's slot order.
void GetAssetIdsWithTags(const char** texts, int32_t n, int32_t kind, std::vector<int32_t>* out,
                         std::vector<int32_t>* kinds);
// Names of the assets of every kind carrying any of the tags (assets without
// a name are left out).
void GetAssetNamesWithTags(const char** texts, int32_t n, std::vector<const char*>* out);

}  // namespace TagManager

// The dispatcher's reader of "TAGS".
bool Tags_ReadChunk(const DataPackage_Chunk& chunk);
