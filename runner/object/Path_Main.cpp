// The path table and the "PATH" chunk reader.
//
// Slots are never removed: deleting a path empties its slot, so indices held
// by game code stay valid (they name nothing afterwards).
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/PackageRead.h"
#include "runner/code/Code_Error.h"
#include "runner/object/Path.h"

namespace {

// The slot owns its path. Copying a slot copies only the pointer, so a path must never be held by
// two slots.
struct PathSlot {
    CPath* path = nullptr;  // null: an empty slot
    std::string name;
};

// Growing the table moves the slots but not the paths, so a CPath pointer outlives Path_Add. It
// ends with Path_Delete of its index, Path_FreeAll or a new chunk load.
std::vector<PathSlot> g_paths;

// Chunk record layout: name, kind, closed, precision, point count, then
// 12-byte points.
constexpr size_t kRecordHeaderSize = 20;
constexpr size_t kPointSize = 12;

// Copies the bits instead of converting the number: 0x3F800000 becomes 1.0.
float FloatFromBits(uint32_t bits) {
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

// Takes over the path and appends it; emptied slots are not used again. The name comes from the
// index, so in a table of 12 the new path is "__newpath12".
int32_t AddSlot(CPath* path) {
    const int32_t index = static_cast<int32_t>(g_paths.size());
    char name[32];
    snprintf(name, sizeof name, "__newpath%d", index);
    g_paths.push_back({path, name});
    return index;
}

}  // namespace

bool Path_LoadChunk(const DataPackage_Chunk& chunk) {
    Path_FreeAll();
    uint32_t count = 0;
    // The body must hold the count and one 4-byte offset per path: 3 paths need 16 bytes. The sum
    // is done in 64 bits so that a huge count can't wrap round and pass.
    if (!DataPackage_ReadU32(chunk.data, chunk.size, chunk.bodyOffset, &count) ||
        static_cast<uint64_t>(count) * 4 + 4 > chunk.bodySize) {
        Console_Printf("PATH chunk: path count runs past the chunk\n");
        return false;
    }
    // All slots exist before any path is read, so each path keeps its place in the chunk as its
    // index.
    g_paths.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        DataPackage_ReadU32(chunk.data, chunk.size, chunk.bodyOffset + 4 + size_t(i) * 4, &offset);
        // Offset 0 means no path: the slot stays empty and later paths keep their indices. Other
        // offsets count from the start of chunk.data, not from the chunk's body.
        if (offset == 0) continue;
        uint32_t header[5];
        for (size_t w = 0; w < 5; ++w) {
            if (!DataPackage_ReadU32(chunk.data, chunk.size, offset + w * 4, &header[w])) {
                Console_Printf("PATH chunk: path %u lies outside the file\n", i);
                // A failed load leaves the paths read before this one in the table.
                return false;
            }
        }
        const uint32_t pointCount = header[4];
        // Dividing the room that is left avoids multiplying a count that could overflow. With 100
        // bytes from the record's start, (100 - 20) / 12 allows 6 points and 7 are refused.
        if (pointCount > (chunk.size - offset - kRecordHeaderSize) / kPointSize) {
            Console_Printf("PATH chunk: the points of path %u run past the file\n", i);
            return false;
        }
        std::vector<PathPoint> points(pointCount);
        for (uint32_t j = 0; j < pointCount; ++j) {
            const size_t at = offset + kRecordHeaderSize + size_t(j) * kPointSize;
            uint32_t x, y, s;
            // The results need no test, since the point count was checked against the size above.
            DataPackage_ReadU32(chunk.data, chunk.size, at, &x);
            DataPackage_ReadU32(chunk.data, chunk.size, at + 4, &y);
            DataPackage_ReadU32(chunk.data, chunk.size, at + 8, &s);
            points[j] = {FloatFromBits(x), FloatFromBits(y), FloatFromBits(s)};
        }
        CPath* path = new CPath();
        path->Load(static_cast<int32_t>(header[1]), header[2] != 0, static_cast<int32_t>(header[3]), std::move(points));
        g_paths[i].path = path;
        const char* name = DataPackage_TextAt(chunk.data, chunk.size, header[0]);
        if (name != nullptr) g_paths[i].name = name;
    }
    return true;
}

int32_t Path_Add() { return AddSlot(new CPath()); }

// The copy gets a name of its own from AddSlot, not the source's. A missing source gives -1 and
// adds no slot.
int32_t Path_Duplicate(int32_t index) {
    CPath* source = Path_Get(index);
    if (source == nullptr) return -1;
    CPath* copy = new CPath();
    copy->Assign(*source);
    return AddSlot(copy);
}

bool Path_Assign(int32_t destination, int32_t source) {
    CPath* from = Path_Get(source);
    if (from == nullptr || destination < 0 || destination >= Path_GetCount()) return false;
    // Reached only when the path exists; a missing path assigned to itself fails above without
    // this message.
    if (destination == source) {
        Error_ReportRuntime("ERROR: Can not assign a path to itself!");
        return false;
    }
    PathSlot& slot = g_paths[static_cast<size_t>(destination)];
    // An empty destination slot gets a new path. The slot's name isn't touched, so one emptied by
    // Path_Delete stays nameless.
    if (slot.path == nullptr) slot.path = new CPath();
    slot.path->Assign(*from);
    return true;
}

bool Path_Delete(int32_t index) {
    if (Path_Get(index) == nullptr) return false;
    PathSlot& slot = g_paths[static_cast<size_t>(index)];
    delete slot.path;
    // The null marks the slot as empty for the lookups and keeps Path_FreeAll from deleting the
    // path a second time.
    slot.path = nullptr;
    slot.name.clear();
    return true;
}

CPath* Path_Get(int32_t index) {
    if (index < 0 || index >= Path_GetCount()) return nullptr;
    return g_paths[static_cast<size_t>(index)].path;
}

bool Path_Exists(int32_t index) { return Path_Get(index) != nullptr; }

// The text belongs to the slot, and adding a path may move it, so copy the name if it has to
// outlast a change to the table.
const char* Path_GetName(int32_t index) {
    if (Path_Get(index) == nullptr) return "<undefined>";
    return g_paths[static_cast<size_t>(index)].name.c_str();
}

// The lowest index wins when names repeat, and empty slots are passed over. -1 means that no path
// has the name.
int32_t Path_FindByName(const char* name) {
    for (size_t i = 0; i < g_paths.size(); ++i) {
        if (g_paths[i].path != nullptr && g_paths[i].name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

// Includes empty slots, as it is the bound for indices. Path_CountUsed gives the number of paths
// that exist.
int32_t Path_GetCount() { return static_cast<int32_t>(g_paths.size()); }

// Appends in rising order and keeps what the list already holds.
void Path_CollectIds(std::vector<int32_t>* out) {
    for (size_t i = 0; i < g_paths.size(); ++i) {
        if (g_paths[i].path != nullptr) out->push_back(static_cast<int32_t>(i));
    }
}

// Empty slots hold null, which delete ignores. Afterwards indices start from 0 again, so old ones
// may name other paths.
void Path_FreeAll() {
    for (PathSlot& slot : g_paths) delete slot.path;
    g_paths.clear();
    g_paths.shrink_to_fit();
}

int32_t Path_CountUsed() {
    int32_t n = 0;
    for (const PathSlot& slot : g_paths) n += slot.path != nullptr ? 1 : 0;
    return n;
}
