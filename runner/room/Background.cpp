#include "runner/room/Background.h"

#include <string.h>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/PackageRead.h"
#include "runner/gfx/Texture.h"
#include "runner/run/TexturePages.h"
#include "runner/sprite/Bitmap.h"

namespace {

// The record's fields from position 24 on exist from this version.
constexpr int32_t kTilesetVersion = 2;
// Bytes of a record with its tileset fields, up to the frame table.
constexpr uint32_t kRecordSize = 64;

struct BackgroundTable {
    std::vector<CBackground*> records;  // null for an empty index
    std::vector<char*> names;           // engine-allocator copies, or null
};
BackgroundTable g_table;

char* CopyName(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(Memory_Alloc(n, __FILE__, __LINE__, false));
    memcpy(copy, text, n);
    return copy;
}

int32_t ReadI32(const uint8_t* data, size_t offset) {
    int32_t v;
    memcpy(&v, data + offset, 4);
    return v;
}

}  // namespace

// ---- CBackground ----

CBackground::~CBackground() { Reset(); }

void CBackground::Reset() {
    delete bitmap;
    bitmap = nullptr;
    if (ownsEntry) Memory_Free(const_cast<TexturePageEntry*>(entry), 0);
    entry = nullptr;
    ownsEntry = false;
    FreeTexture();
    width = height = 0;
    transparent = smooth = preload = false;
    tileWidth = tileHeight = tileHSeparator = tileVSeparator = tileColumns = 0;
    // The frame table and its counts go too: an empty record has none, and a
    // version-1 record read into it must find no table (of a package that
    // may be gone) for FrameTile to index.
    framesPerTile = tileCount = 0;
    collisionSprite = -1;
    frameLength = 0;
    frames = nullptr;
}

void CBackground::FreeTexture() {
    if (texture >= 0) GR_Texture_Free(texture);
    texture = -1;
}

// Only a background made from pixels at run time has a bitmap and so a
// texture of its own; a package record's image lies on a texture page.
bool CBackground::LoadFromChunk(const uint8_t* data, size_t size, uint32_t at) {
    Reset();
    if (size < 24 || at > size - 24) return false;
    transparent = ReadI32(data, at + 4) != 0;
    smooth = ReadI32(data, at + 8) != 0;
    preload = ReadI32(data, at + 12) != 0;
    uint32_t entryAt = 0;
    memcpy(&entryAt, data + at + 16, 4);
    if (entryAt != 0) {
        entry = TexturePageEntry_At(data, size, entryAt);
        if (entry == nullptr) return false;
        width = entry->boundingWidth;
        height = entry->boundingHeight;
    }
    if (ReadI32(data, at + 20) < kTilesetVersion) return true;
    if (at > size - kRecordSize) return false;
    tileWidth = ReadI32(data, at + 24);
    tileHeight = ReadI32(data, at + 28);
    tileHSeparator = ReadI32(data, at + 32);
    tileVSeparator = ReadI32(data, at + 36);
    tileColumns = ReadI32(data, at + 40);
    framesPerTile = ReadI32(data, at + 44);
    tileCount = ReadI32(data, at + 48);
    collisionSprite = ReadI32(data, at + 52);
    memcpy(&frameLength, data + at + 56, 8);
    // The frame table must lie inside the package: tiles are looked up in it
    // by index, so a table that runs past the end is refused.
    const int64_t ids = int64_t(tileCount > 0 ? tileCount : 0) * int64_t(framesPerTile > 0 ? framesPerTile : 0);
    if (tileCount < 0 || framesPerTile < 0 || uint64_t(ids) * 4 > uint64_t(size - (at + kRecordSize))) return false;
    frames = reinterpret_cast<const uint32_t*>(data + at + kRecordSize);
    return true;
}

uint32_t CBackground::FrameTile(int64_t tile, int64_t frame) const {
    if (frames == nullptr || tile < 0 || tile >= tileCount || frame < 0 || frame >= framesPerTile) return 0;
    uint32_t id;
    memcpy(&id, frames + tile * framesPerTile + frame, 4);
    return id;
}

// ---- the table ----

void Background_Clear() {
    for (CBackground* b : g_table.records) delete b;
    for (char* n : g_table.names) Memory_Free(n, 0);
    g_table.records.clear();
    g_table.names.clear();
}

bool Background_LoadChunk(const DataPackage_Chunk& chunk) {
    uint32_t count = 0;
    if (!DataPackage_ReadU32(chunk.data, chunk.size, chunk.bodyOffset, &count) || count > (chunk.bodySize - 4) / 4) {
        Console_Printf("BGND: the record list does not fit in its chunk\n");
        return false;
    }
    Background_Clear();
    g_table.records.assign(count, nullptr);
    g_table.names.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = 0;
        DataPackage_ReadU32(chunk.data, chunk.size, chunk.bodyOffset + 4 + size_t(i) * 4, &at);
        if (at == 0) continue;
        auto* b = new CBackground();
        if (!b->LoadFromChunk(chunk.data, chunk.size, at)) {
            Console_Printf("BGND: background %u lies outside the package\n", i);
            delete b;
            return false;
        }
        g_table.records[i] = b;
        uint32_t nameAt = 0;
        DataPackage_ReadU32(chunk.data, chunk.size, at, &nameAt);
        g_table.names[i] = CopyName(DataPackage_TextAt(chunk.data, chunk.size, nameAt));
    }
    return true;
}

CBackground* Background_Get(int32_t index) {
    if (index < 0 || size_t(index) >= g_table.records.size()) return nullptr;
    return g_table.records[size_t(index)];
}

bool Background_Exists(int32_t index) { return Background_Get(index) != nullptr; }

int32_t Background_FindByName(const char* name) {
    if (name == nullptr) return -1;
    for (size_t i = 0; i < g_table.records.size(); ++i) {
        if (g_table.records[i] != nullptr && g_table.names[i] != nullptr && strcmp(g_table.names[i], name) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

const char* Background_GetName(int32_t index) {
    if (Background_Get(index) == nullptr || g_table.names[size_t(index)] == nullptr) return "<undefined>";
    return g_table.names[size_t(index)];
}

void Background_CollectIds(std::vector<int32_t>* out) {
    for (size_t i = 0; i < g_table.records.size(); ++i) {
        if (g_table.records[i] != nullptr) out->push_back(static_cast<int32_t>(i));
    }
}

void Background_FreeAll() {
    for (char* n : g_table.names) Memory_Free(n, 0);
    g_table.names.clear();
    for (CBackground* b : g_table.records) {
        if (b != nullptr) b->FreeTexture();
    }
    for (CBackground* b : g_table.records) delete b;
    g_table.records.clear();
    g_table.records.shrink_to_fit();
}
