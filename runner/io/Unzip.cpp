#include "runner/io/Unzip.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/JobManager.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/StdOut.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferAsync.h"
#include "runner/io/BufferManager.h"
#include "runner/io/FilePath.h"
#include "runner/io/SaveArea.h"
#include "runner/io/Zip.h"
#include "runner/net/AsyncEvent.h"
#include "runner/run/Startup.h"

namespace {

// Event subtype of the save-and-load event.
constexpr int32_t kSaveLoadSubtype = 72;
// The synchronous form builds entry paths in a buffer of this size.
constexpr size_t kMaxPath = 1024;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Whether the entry's full path stays inside the folder; prints the refusal
// (with the path as shown) when it does not. An entry name that starts with a
// separator or a drive letter is joined below the folder all the same, so
// only a ".." component can lead out of it.
bool AcceptEntry(const char* folder, const char* fullPath, const char* shown) {
    if (Unzip_IsPathInside(folder, fullPath)) return true;
    Console_Printf("UNZIP: Suspicious zip entry file will be ignored: %s\n", shown);
    return false;
}

enum class EntryRead { kWhole, kShort, kNoBlock };

// Closes a reader on every way out of ReadWholeEntry, also when a failed
// allocation throws (on the main thread it is a runtime error).
struct EntryCloser {
    void operator()(ZipEntryReader* reader) const { Zip_CloseEntry(reader); }
};

// Reads the entry whole into a new engine block of its directory size, put in
// *block. kShort, after "read underflow detected": the data does not give
// exactly that many bytes (bad data, a CRC mismatch, or a size the reader
// refuses as more than its data can make); a damaged entry is not written.
// kNoBlock: the allocator could not give the block (it has reported why). The
// reader is opened first, so that no block is taken for a size that the
// entry's data cannot make.
EntryRead ReadWholeEntry(ZipArchive* archive, int32_t index, uint32_t size, uint8_t** block) {
    *block = nullptr;
    std::unique_ptr<ZipEntryReader, EntryCloser> reader(Zip_OpenEntry(archive, index, nullptr));
    if (reader == nullptr) {
        StdOut_Printf("read underflow detected\n");
        return EntryRead::kShort;
    }
    uint8_t* bytes = static_cast<uint8_t*>(MEM_ALLOC_RAW(size));
    if (bytes == nullptr) return EntryRead::kNoBlock;
    uint32_t got = 0;
    while (got < size) {
        int64_t n = Zip_ReadEntry(reader.get(), bytes + got, size - got);
        if (n <= 0) break;
        got += uint32_t(n);
    }
    // Reading on to the end checks the CRC of an entry delivered in full.
    uint8_t probe;
    bool whole = got == size && Zip_ReadEntry(reader.get(), &probe, 1) == 0;
    if (Zip_CloseEntry(reader.release()) != eZip_Ok) whole = false;
    if (!whole) {
        StdOut_Printf("read underflow detected\n");
        MEM_FREE(bytes);
        return EntryRead::kShort;
    }
    *block = bytes;
    return EntryRead::kWhole;
}

// The save-area folder that receives the files, as a full path: the top of
// the save area for an empty name; the name itself when the sandbox refuses it
// (every write then fails).
std::string TargetFolder(const char* folder) {
    if (folder[0] == '\0') {
        std::string top = Save_GetPrePend();
        while (top.size() > 1 && top.back() == '/') top.pop_back();
        return top;
    }
    std::string resolved = Path_ResolveSave(folder);
    return resolved.empty() ? std::string(folder) : resolved;
}

// The archive's full path: in the save area, else beside the game, else a
// save-area name (which then fails to open).
std::string ArchivePath(const char* file) {
    if (File_ExistsInSave(file)) return Path_ResolveSave(file);
    if (File_Exists(file)) return Path_ResolveBundle(file);
    return Path_ResolveSave(file);
}

// ---- the asynchronous form ----
//
// A job worker inflates every accepted entry into a pinned buffer of its own;
// then the main thread starts an asynchronous save of each, and the save that
// completes last posts the result. The entries' bytes are held until then.

struct AsyncBufferRequest;

struct UnzipItem {
    std::string path;                       // full path of the file to write
    std::string shown;                      // the path as the game named it, for messages
    int32_t buffer = -1;                    // buffer holding the bytes
    AsyncBufferRequest* request = nullptr;  // the request the item belongs to
};

// One zip_unzip_async call, from the archive load to the posted event.
struct AsyncBufferRequest {
    int32_t id = -1;             // the id handed to game code
    std::string archiveName;     // the two names as the game gave them, for messages
    std::string folderName;
    std::string archivePath;     // full path of the archive
    std::string folder;          // full path of the target folder
    int32_t archiveBuffer = -1;  // receives the archive
    IBuffer* archive = nullptr;  // that buffer, taken on the main thread: the worker
                                 // does no unlocked lookups in the buffer table
    std::vector<UnzipItem> items;     // the entries to write; each save holds its item, so
                                      // none is added once the saves start
    std::atomic<int32_t> pending{0};  // saves not yet completed
    int32_t status = 0;               // -1 after any failure

    // Deletes every item buffer that still exists.
    ~AsyncBufferRequest() {
        for (const UnzipItem& item : items) Buffer_Delete(item.buffer);
    }
};

// Drops the archive buffer's pin and deletes it.
void ReleaseArchiveBuffer(AsyncBufferRequest* request) {
    if (request->archive != nullptr && --request->archive->refCount < 0) {
        Console_Printf("Decrementing buffer ref count to less than zero\n");
    }
    Buffer_Delete(request->archiveBuffer);
    request->archiveBuffer = -1;
    request->archive = nullptr;
}

// Posts the result and ends the request.
void Finish(AsyncBufferRequest* request) {
    Unzip_PostResult(request->id, request->status);
    delete request;
}

void Fail(AsyncBufferRequest* request) {
    request->status = -1;
    Finish(request);
}

// One save is over; the last one ends the request. True when it did.
bool SaveOver(AsyncBufferRequest* request) {
    if (request->pending.fetch_sub(1) != 1) return false;
    Finish(request);
    return true;
}

// The save of an item completed (main thread, inside the event pass).
int32_t SaveDone(HTTP_REQ_CONTEXT* context, void* user, int32_t* mapId) {
    *mapId = -1;
    ASYNC_SAVE_LOAD_REQ_CONTEXT* save = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(context);
    const UnzipItem* item = static_cast<const UnzipItem*>(user);
    AsyncBufferRequest* request = item->request;
    const char* shown = item->shown.c_str();
    for (AsyncBufferFile* e = save->files; e != nullptr; e = e->next) {
        IBuffer* buffer = Buffer_GetByIndex(e->bufferIndex);
        if (save->status != 0) {
            if (buffer != nullptr) {
                --buffer->refCount;
            } else {
                Console_Printf("File %s written, but buffer %d no longer exists\n", shown, e->bufferIndex);
                request->status = -1;
            }
        } else {
            Console_Printf("Couldn't write file: %s\n", shown);
            if (buffer != nullptr) {
                --buffer->refCount;
            } else {
                Console_Printf("Couldn't write file: %s - buffer %d no longer exists\n", shown, e->bufferIndex);
            }
            request->status = -1;
        }
    }
    SaveOver(request);
    return 0;
}

// Main thread, inside the frame's timing wait: an asynchronous save of every
// item. A save that cannot start fails its item at once.
void WriteJob(void* data) {
    AsyncBufferRequest* request = static_cast<AsyncBufferRequest*>(data);
    // An archive with nothing to write still answers with its one event.
    if (request->items.empty()) {
        Finish(request);
        return;
    }
    request->pending.store(int32_t(request->items.size()));
    for (UnzipItem& item : request->items) {
        if (Buffer_SaveAsync(item.buffer, item.path.c_str(), 0, -1, SaveDone, &item, false, nullptr) >= 0) continue;
        Console_Printf("Couldn't write file: %s\n", item.shown.c_str());
        request->status = -1;
        if (IBuffer* buffer = Buffer_GetByIndex(item.buffer)) --buffer->refCount;
        if (SaveOver(request)) return;
    }
}

// The entry's bytes in a new buffer, pinned by one reference; -1 when the
// entry is damaged or no buffer could be made.
int32_t InflateEntry(const AsyncBufferRequest* request, ZipArchive* zip, int32_t index, const std::string& shown) {
    const uint32_t size = Zip_EntrySize(zip, index);
    // A buffer holds at most kBufferMaxSize bytes: a larger entry (a directory
    // may claim up to 4 GiB) gets no block. Like one whose block the allocator
    // cannot give, it has no buffer and fails with the buffer message instead
    // of being inflated into memory that is not there.
    uint8_t* bytes = nullptr;
    const EntryRead read =
        size <= uint32_t(kBufferMaxSize) ? ReadWholeEntry(zip, index, size, &bytes) : EntryRead::kNoBlock;
    if (read == EntryRead::kShort) return -1;
    int32_t buffer = -1;
    if (read == EntryRead::kWhole) {
        // Made and pinned before it gets its slot (which takes the table's lock).
        IBuffer* b = new Buffer_Standard(bytes, int32_t(size), eBuffer_Grow, 1, true);
        b->usedSize = b->size;
        b->refCount = 1;
        buffer = Buffer_Adopt(b);
        if (buffer < 0) delete b;
    }
    if (buffer < 0) {
        Console_Printf("Couldn't allocate buffer for file %s in zip %s\n", shown.c_str(), request->archiveName.c_str());
    }
    return buffer;
}

// Job worker: every accepted entry with data becomes an item, then the main
// thread writes them.
void DecompressJob(void* data) {
    AsyncBufferRequest* request = static_cast<AsyncBufferRequest*>(data);
    ZipArchive* zip = Zip_OpenBuffer(request->archive, nullptr);
    if (zip == nullptr) {
        ReleaseArchiveBuffer(request);
        Console_Printf("Unable to open %s for decompression\n", request->archiveName.c_str());
        Fail(request);
        return;
    }
    const int32_t count = Zip_EntryCount(zip);
    for (int32_t i = 0; i < count; ++i) {
        const char* name = Zip_EntryName(zip, i);
        std::string path = request->folder + "/" + name;
        std::string shown = request->folderName + "/" + name;
        if (!AcceptEntry(request->folder.c_str(), path.c_str(), shown.c_str())) continue;
        if (Zip_EntrySize(zip, i) == 0) continue;
        // An entry without a buffer only fails the request: it has nothing to
        // save, and a save of a buffer that does not exist would never
        // complete, so the last save would never post the result.
        const int32_t buffer = InflateEntry(request, zip, i, shown);
        if (buffer < 0) {
            request->status = -1;
            continue;
        }
        request->items.push_back({std::move(path), std::move(shown), buffer, request});
    }
    Zip_Free(zip);
    ReleaseArchiveBuffer(request);
    if (Runner_Jobs()->Submit(WriteJob, nullptr, request, -1, nullptr, 0, true) < 0) {
        Console_Printf("Unable to start job to write files from zip %s\n", request->archiveName.c_str());
        Fail(request);
    }
}

// The archive's load completed (main thread, inside the event pass).
int32_t LoadDone(HTTP_REQ_CONTEXT* context, void* user, int32_t* mapId) {
    *mapId = -1;
    ASYNC_SAVE_LOAD_REQ_CONTEXT* load = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(context);
    AsyncBufferRequest* request = static_cast<AsyncBufferRequest*>(user);
    request->id = load->m_id;
    bool submitted = false;
    if (load->status != 0) {
        for (AsyncBufferFile* e = load->files; e != nullptr; e = e->next) {
            IBuffer* buffer = Buffer_GetByIndex(e->bufferIndex);
            if (buffer == nullptr) {
                Console_Printf("Couldn't load zip file: %s, as buffer %d no longer exists\n",
                               request->archiveName.c_str(), e->bufferIndex);
                request->status = -1;
                continue;
            }
            request->archiveBuffer = e->bufferIndex;
            request->archive = buffer;
            if (Runner_Jobs()->Submit(DecompressJob, nullptr, request, -1, nullptr, 0, false) < 0) {
                request->status = -1;
            } else {
                submitted = true;
            }
        }
        if (submitted) return 0;
    } else {
        Console_Printf("Couldn't load zip file: %s\n", request->archiveName.c_str());
    }
    // Nothing went to a worker: the archive buffer and the request end here.
    for (AsyncBufferFile* e = load->files; e != nullptr; e = e->next) {
        request->archiveBuffer = e->bufferIndex;
        request->archive = Buffer_GetByIndex(e->bufferIndex);
        ReleaseArchiveBuffer(request);
    }
    Fail(request);
    return 0;
}

#define BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

BUILTIN(F_ZipUnzip) {
    (void)argc;
    Value_SetReal(result, 0);
    const char* file = Arg_GetString(args, 0);
    const char* folder = Arg_GetString(args, 1);
    Value_SetReal(result, Unzip_Extract(ArchivePath(file).c_str(), TargetFolder(folder).c_str(), 0, 0, nullptr));
}

BUILTIN(F_ZipUnzipAsync) {
    (void)argc;
    Value_SetReal(result, -1);
    const char* file = Arg_GetString(args, 0);
    const char* folder = Arg_GetString(args, 1);
    if (Buffer_IsGroupOpen()) {
        Error_ReportRuntime(
            "zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
        return;
    }
    AsyncBufferRequest* request = new AsyncBufferRequest();
    request->archiveName = file;
    request->folderName = folder;
    request->archivePath = ArchivePath(file);
    request->folder = TargetFolder(folder);
    int32_t buffer = Buffer_Create(0, eBuffer_Grow, 1);
    // The full path read as it is: no group folder is put in front of it.
    int32_t id = Buffer_LoadAsync(buffer, request->archivePath.c_str(), 0, -1, LoadDone, request, false, "");
    if (id < 0) {
        Buffer_Delete(buffer);
        delete request;
        return;
    }
    Value_SetReal(result, id);
}

#undef BUILTIN

}  // namespace

bool Unzip_IsPathInside(const char* folder, const char* path) {
    if (folder == nullptr || path == nullptr) return false;
    const size_t n = strlen(folder);
    if (strlen(path) <= n || !IsSeparator(path[n])) return false;
    for (size_t i = 0; i < n; ++i) {
        if (tolower(static_cast<unsigned char>(folder[i])) != tolower(static_cast<unsigned char>(path[i]))) {
            return false;
        }
    }
    // No component of the rest may be "..".
    const char* p = path + n;
    while (*p != '\0') {
        while (IsSeparator(*p)) ++p;
        const char* start = p;
        while (*p != '\0' && !IsSeparator(*p)) ++p;
        if (p - start == 2 && start[0] == '.' && start[1] == '.') return false;
    }
    return true;
}

int32_t Unzip_Extract(const char* archivePath, const char* folder, int32_t reportCount, int32_t reportStride,
                      char* reportBuffer) {
    // Closed however the loop ends: a failed block allocation is a runtime
    // error, which may throw.
    std::unique_ptr<ZipArchive, void (*)(ZipArchive*)> owned(Zip_OpenFile(archivePath, nullptr), Zip_Free);
    ZipArchive* archive = owned.get();
    if (archive == nullptr) {
        Console_Printf("Unable to open %s for decompression\n", archivePath);
        return 0;
    }
    const int32_t count = Zip_EntryCount(archive);
    int32_t reported = 0;
    for (int32_t i = 0; i < count; ++i) {
        char path[kMaxPath];
        const int length = snprintf(path, sizeof path, "%s/%s", folder, Zip_EntryName(archive, i));
        if (length < 0 || size_t(length) >= sizeof path) {
            // A cut path would name another file.
            Console_Printf("UNZIP: Suspicious zip entry file will be ignored: %s\n", path);
            continue;
        }
        if (!AcceptEntry(folder, path, path)) continue;
        if (reported < reportCount && reportStride > 0 && reportBuffer != nullptr) {
            snprintf(reportBuffer + size_t(reported) * size_t(reportStride), size_t(reportStride), "%s", path);
            ++reported;
        }
        const uint32_t size = Zip_EntrySize(archive, i);
        if (size == 0) continue;
        uint8_t* bytes = nullptr;
        if (ReadWholeEntry(archive, i, size, &bytes) != EntryRead::kWhole) continue;
        if (!File_WriteToSave(path, bytes, size)) Console_Printf("UNZIP: Failed to write compressed file entry :o\n");
        MEM_FREE(bytes);
    }
    return count;
}

void Unzip_PostResult(int32_t id, int32_t status) {
    AsyncEvent_Post(DsMap_CreateFromPairs(2, "id", double(id), nullptr, "status", double(status), nullptr),
                    kSaveLoadSubtype);
}

void Unzip_RegisterBuiltins() {
    Builtin_Register("zip_unzip", F_ZipUnzip, 2);
    Builtin_Register("zip_unzip_async", F_ZipUnzipAsync, 2);
    ZipSave_RegisterBuiltins();
}
