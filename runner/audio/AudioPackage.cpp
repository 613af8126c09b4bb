/*
 * Reads the sound, sound data and group tables of the game package and the separate group files,
 * checks their offsets against the data size and registers the results with the library. The
 * package loaders walk a table of offsets in order, and an entry's position serves as its index,
 * so empty entries are passed on too. A group file goes from Audio_GroupLoad through a list to
 * HandOver, which checks it and gives its blocks to the library. From then on g_handedOver tracks
 * the contents until the library returns them or has ended.
 */
#include "runner/audio/AudioPackage.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/audio/Audio_Interface.h"
#include "runner/audio/zbal/AudioSound.h"
#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/StdOut.h"
#include "runner/io/FilePath.h"

namespace {

// The last field read starts at byte 36 and takes 4 bytes, so checking 40 bytes once covers every
// field. In a package of 1000 bytes an entry at 960 fits and one at 961 does not.
constexpr size_t kSoundEntrySize = 40;

// The count of a chunk body of u32 offsets; false when the table does not fit.
bool ReadOffsetTable(const DataPackage_Chunk& chunk, uint32_t* count) {
    // The sum is done in 64 bits so that a huge count cannot wrap to a small one. A body of 12
    // bytes holds the count and 2 offsets (2 * 4 + 4 = 12); a count of 3 needs 16 and is refused.
    if (!DataPackage_ReadU32(chunk.data, chunk.size, chunk.bodyOffset, count) ||
        uint64_t(*count) * 4 + 4 > chunk.bodySize) {
        Console_Printf("%s: the entry table does not fit the chunk (%u bytes)\n", chunk.tag, chunk.bodySize);
        return false;
    }
    return true;
}

// Call this only after ReadOffsetTable has accepted the chunk and with i below its count, as the
// read's result is not checked. The offset given counts from the start of the package, not of the
// chunk, and 0 marks an empty entry.
uint32_t EntryOffset(const DataPackage_Chunk& chunk, uint32_t i) {
    uint32_t offset = 0;
    DataPackage_ReadU32(chunk.data, chunk.size, size_t(chunk.bodyOffset) + 4 + size_t(i) * 4, &offset);
    return offset;
}

// A data block (u32 byte count n, then n bytes) wholly inside [0, size).
bool BlockFits(const uint8_t* data, size_t size, size_t offset) {
    uint32_t n = 0;
    // For a size of 100 and an offset of 90, a byte count of 6 ends exactly at 100 and fits, while
    // 7 does not. The 64-bit sum keeps a large byte count from wrapping.
    return DataPackage_ReadU32(data, size, offset, &n) && uint64_t(offset) + 4 + n <= size;
}

// Copied byte by byte because a record can start at an address that is not aligned for a float.
float F32At(const uint8_t* p) {
    float f;
    memcpy(&f, p, 4);
    return f;
}

int32_t I32At(const uint8_t* p) {
    int32_t v;
    memcpy(&v, p, 4);
    return v;
}

// The names of the package's sounds by index; empty for an entry without a
// sound.
std::vector<std::string> g_packageSoundNames;

}  // namespace

// Counts entries without a sound as well, so it is the bound for indexes and not the number of
// usable names.
int32_t Sound_PackageCount() { return int32_t(g_packageSoundNames.size()); }

// Gives null both for an index out of range and for an entry without a name. The pointer is into
// the stored string, so it is valid only until the names are reloaded or forgotten.
const char* Sound_PackageName(int32_t index) {
    if (index < 0 || index >= Sound_PackageCount() || g_packageSoundNames[size_t(index)].empty()) return nullptr;
    return g_packageSoundNames[size_t(index)].c_str();
}

// Assigning a new vector also gives up the old storage, which clear() would keep.
void Sound_ForgetPackageNames() { g_packageSoundNames = std::vector<std::string>(); }

bool Sound_LoadChunk(const DataPackage_Chunk& chunk) {
    // The names are read whatever the audio state, so the package's sounds
    // can be checked with audio off; with "-noaudio" the chunk is otherwise
    // passed over, and a record that does not fit ends the names there.
    const bool noAudio = Audio_IsNoAudio();
    if (!noAudio) Audio_InstallPlatformCallbacks();
    g_packageSoundNames.clear();
    uint32_t count = 0;
    // With sound off a bad table gives true, so it does not make the load fail; with sound on it
    // gives false.
    if (!ReadOffsetTable(chunk, &count)) return noAudio;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = EntryOffset(chunk, i);
        // These values stand for an empty entry, which is still created under the name "unused" so
        // that the sounds after it keep their place.
        AudioSoundInfo info = {"unused", nullptr, kSoundTypeCompressed, 1.0f, -1, -1, -1.0f};
        // Declared outside the branches because info.path points into it and must stay valid until
        // ZBAL_AudioCreate has returned.
        std::string path;
        if (entry != 0) {
            if (uint64_t(entry) + kSoundEntrySize > chunk.size) {
                if (!noAudio) Console_Printf("SOND: sound %u (offset %u) runs past the end of the game file\n", i, entry);
                return noAudio;
            }
            const uint8_t* e = chunk.data + entry;
            uint32_t nameOffset = 0, fileOffset = 0;
            memcpy(&nameOffset, e, 4);
            memcpy(&fileOffset, e + 12, 4);
            // Offset 0 means the sound has no name (or no file name); only
            // an offset that points outside the package refuses the chunk.
            info.name = nameOffset != 0 ? DataPackage_TextAt(chunk.data, chunk.size, nameOffset) : nullptr;
            info.type = I32At(e + 4);
            info.gain = F32At(e + 20);
            info.groupId = I32At(e + 28);
            info.groupIndex = I32At(e + 32);
            info.duration = F32At(e + 36);
            if (nameOffset != 0 && !info.name) {
                if (!noAudio) Console_Printf("SOND: sound %u has no name inside the game file\n", i);
                return noAudio;
            }
            // One name is added per entry, empty if need be, so that position i in the list stays
            // sound i of the table.
            g_packageSoundNames.emplace_back(info.name ? info.name : "");
            if (noAudio) continue;
            if (info.type == kSoundTypeStreamed && fileOffset != 0) {
                const char* file = DataPackage_TextAt(chunk.data, chunk.size, fileOffset);
                if (!file) {
                    Console_Printf("SOND: streamed sound %u has no file name inside the game file\n", i);
                    return false;
                }
                path = Path_ResolveBundle(file);
                info.path = path.c_str();
            }
        } else {
            g_packageSoundNames.emplace_back();
            if (noAudio) continue;
        }
        int32_t index = -1;
        Audio_CheckStatus(ZBAL_AudioCreate(&info, &index));
    }
    return true;
}

bool AudioData_LoadChunk(const DataPackage_Chunk& chunk) {
    if (Audio_IsNoAudio()) return true;
    Audio_InstallPlatformCallbacks();
    uint32_t count = 0;
    if (!ReadOffsetTable(chunk, &count)) return false;
    // All blocks are checked before the first is handed over, so a damaged table registers
    // nothing.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = EntryOffset(chunk, i);
        if (entry != 0 && !BlockFits(chunk.data, chunk.size, entry)) {
            Console_Printf("AUDO: sound data %u (offset %u) runs past the end of the game file\n", i, entry);
            return false;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = EntryOffset(chunk, i);
        // Data inside the package belongs to group 0, with the table position as the index in the
        // group. An empty entry passes null.
        Audio_CheckStatus(ZBAL_AudioSetGroupData(0, int32_t(i), entry ? chunk.data + entry : nullptr));
    }
    return true;
}

bool AudioGroup_LoadChunk(const DataPackage_Chunk& chunk) {
    if (Audio_IsNoAudio()) return true;
    Audio_InstallPlatformCallbacks();
    uint32_t count = 0;
    if (!ReadOffsetTable(chunk, &count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = EntryOffset(chunk, i);
        // An empty entry still creates a group under this name, so later groups are created in
        // table order without a gap.
        const char* name = "unused";
        if (entry != 0) {
            uint32_t nameOffset = 0;
            if (!DataPackage_ReadU32(chunk.data, chunk.size, entry, &nameOffset)) {
                Console_Printf("AGRP: audio group %u (offset %u) runs past the end of the game file\n", i, entry);
                return false;
            }
            name = DataPackage_TextAt(chunk.data, chunk.size, nameOffset);
            if (nameOffset != 0 && !name) {
                Console_Printf("AGRP: the name of audio group %u lies outside the game file\n", i);
                return false;
            }
        }
        int32_t id = -1;
        Audio_CheckStatus(ZBAL_GroupCreate(name ? name : "", &id));
    }
    return true;
}

// The tag is at byte 8, the chunk size at 12, the block count at 16 and the offsets from 20 on,
// counted from the start of the file. With 3 blocks the table ends at 20 + 12 = 32. The reason is
// written only on failure, and HandOver compares it with "format" to choose its message, so that
// word must match in both places.
bool AudioGroupFile_Check(const uint8_t* data, size_t size, const char** reason) {
    uint32_t tag = 0, chunkSize = 0, count = 0;
    // The tag bytes are compared only after the read at 8 has shown that four bytes are there.
    if (!DataPackage_ReadU32(data, size, 8, &tag) || memcmp(data + 8, "AUDO", 4) != 0 ||
        !DataPackage_ReadU32(data, size, 12, &chunkSize) || chunkSize == 0) {
        *reason = "format";
        return false;
    }
    if (!DataPackage_ReadU32(data, size, 16, &count) || 20 + uint64_t(count) * 4 > size) {
        *reason = "the data block table runs past the end of the file";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        // The result needs no check, since the whole table was found to fit above.
        DataPackage_ReadU32(data, size, 20 + size_t(i) * 4, &offset);
        if (offset != 0 && !BlockFits(data, size, offset)) {
            *reason = "a data block runs past the end of the file";
            return false;
        }
    }
    return true;
}

// ---- audio group files ----

namespace {

// A node owns its contents until HandOver, which frees them or passes them on. Deleting the node
// therefore frees the name but not the contents.
struct LoadedGroupFile {
    LoadedGroupFile* next;
    std::string fileName;
    int32_t state;  // 2: read, waiting to be handed over
    uint8_t* contents;
    uint32_t size;
    int32_t group;
};

LoadedGroupFile* g_loadedFiles = nullptr;
// The contents of group files the library holds as group data. It gives a
// block back when its group unloads (Audio_FreeGroupData) and lets go of the
// rest at its end without freeing them.
std::unordered_set<void*> g_handedOver;

// State 0 has no text of its own because Audio_GroupLoad asks only when the state is something
// else.
const char* GroupStateText(int32_t state) {
    switch (state) {
    case 1: return "currently loading";
    case 2: return "already loaded";
    case 3: return "currently unloading";
    default: return "in an unknown state";
    }
}

// Takes over the node's contents in every outcome: they are freed if the check or the load fails,
// else recorded in g_handedOver. The caller must not use them afterwards.
void HandOver(LoadedGroupFile* node) {
    const char* reason = nullptr;
    if (!AudioGroupFile_Check(node->contents, node->size, &reason)) {
        uint32_t tag = 0, chunkSize = 0;
        DataPackage_ReadU32(node->contents, node->size, 8, &tag);
        DataPackage_ReadU32(node->contents, node->size, 12, &chunkSize);
        if (strcmp(reason, "format") == 0)
            StdOut_Printf("Format error loading %s, id=%08x, size=%08x\n", node->fileName.c_str(), tag, chunkSize);
        else
            StdOut_Printf("Format error loading %s: %s\n", node->fileName.c_str(), reason);
        Memory_Free(node->contents);
        return;
    }
    uint32_t count = 0;
    DataPackage_ReadU32(node->contents, node->size, 16, &count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        DataPackage_ReadU32(node->contents, node->size, 20 + size_t(i) * 4, &offset);
        // Each block is given its place in the group before ZBAL_GroupLoad is called, so the data
        // is known when loading starts.
        Audio_CheckStatus(
            ZBAL_AudioSetGroupData(node->group, int32_t(i), offset ? node->contents + offset : nullptr));
    }
    // A group the library refused to load never took the contents: they
    // would come back through no freed-data pop, so they are freed here.
    if (Audio_CheckStatus(ZBAL_GroupLoad(node->group, node->contents))) {
        Memory_Free(node->contents);
        return;
    }
    g_handedOver.insert(node->contents);
}

}  // namespace

void Audio_GroupProcessLoaded() {
    // The link points at the pointer that leads to the current node, so removing the first node
    // and removing a later one are the same step.
    LoadedGroupFile** link = &g_loadedFiles;
    while (LoadedGroupFile* node = *link) {
        if (node->state != 2) {
            link = &node->next;
            continue;
        }
        HandOver(node);
        *link = node->next;
        delete node;
    }
}

void Audio_FreeGroupData(void* data) {
    // The block leaves the set before it is freed, otherwise Audio_FreeHandedOverGroupData would
    // free it a second time.
    g_handedOver.erase(data);
    Memory_Free(data);
}

void Audio_FreeHandedOverGroupData() {
    for (void* data : g_handedOver) Memory_Free(data);
    // Emptying the set makes a second call do nothing, as happens when AudioFrontEnd_Reset follows
    // Audio_Quit.
    g_handedOver.clear();
}

// True means the file was read and passed on, not that the group is ready; that is announced later
// by the group event from Audio_Tick.
bool Audio_GroupLoad(int32_t group) {
    if (!Audio_Guard("Audio_GroupLoad")) return false;
    int32_t count = 0;
    // If this query fails the count stays 0, and the test below then refuses every id from 0 up.
    Audio_CheckStatus(ZBAL_GroupGetCount(&count));
    // A negative id is not refused here: the state query below reports it.
    if (group == 0 || group >= count) return false;
    int32_t state = 0;
    if (Audio_CheckStatus(ZBAL_GroupGetState(group, &state))) return false;
    // A group that is loading, loaded or unloading is refused before its file is read, so its
    // contents are not handed over twice.
    if (state != 0) {
        const char* name = "";
        Audio_CheckStatus(ZBAL_GroupGetName(group, &name));
        Console_Printf("audio_group_load() -> Group '%s' is %s\n", name ? name : "", GroupStateText(state));
        return false;
    }
    // The longest name, with an 11-character number, takes 10 + 11 + 4 characters and the end
    // mark, 26 bytes in all.
    char fileName[128];
    snprintf(fileName, sizeof fileName, "audiogroup%d.dat", group);
    uint32_t size = 0;
    uint8_t* contents = File_LoadFromBundle(fileName, &size);
    if (!contents) {
        StdOut_Printf("Failed to load %s\n", fileName);
        return false;
    }
    // The node goes in at the head already in state 2, so the call below hands it over at once
    // instead of leaving it for the next tick.
    g_loadedFiles = new LoadedGroupFile{g_loadedFiles, fileName, 2, contents, size, group};
    Audio_GroupProcessLoaded();
    return true;
}
