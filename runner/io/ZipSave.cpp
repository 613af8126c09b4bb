// Building ZIP archives from files: zip_create makes a zip object,
// zip_add_file lists a file under a name, zip_save writes the archive.
//
// A save runs in steps, each handing on to the next:
//   1. zip_save starts one asynchronous load per listed file;
//   2. OnFileLoaded counts them in (main thread, in the event pass);
//   3. after the last, BuildJob builds the archive on a job worker from the
//      loaded buffers (pinned by their reference counts);
//   4. WriteJob, back on the main thread, starts the asynchronous save of the
//      archive, or finishes a save that failed;
//   5. OnWritten posts the one save-and-load event {"id", "status"}.
// From zip_save to its event the object is busy and kept alive by the object
// container. The worker touches only the archive and the buffers it was
// handed; the object container, the buffer table and the event map are left
// to the main thread.
#include <atomic>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/JobManager.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferAsync.h"
#include "runner/io/BufferManager.h"
#include "runner/io/Unzip.h"
#include "runner/io/Zip.h"
#include "runner/run/Startup.h"

namespace {

// A file listed for the archive.
struct ZipItem {
    std::string name;     // inside the archive
    std::string source;   // the file to read
    int32_t buffer = -1;  // its load buffer during a save; -1 when none
};

// The zip object game code holds.
class ZBZipFile final : public ZBObjectBase {
public:
    explicit ZBZipFile(int32_t level) : ZBObjectBase(0, VALUE_UNSET), level(level) {
        GC_RegisterObject(this);
        kind = kObjectKindZipFile;
        Struct_SetupPlain(this);
        className = "ZipFile";
    }
    ~ZBZipFile() override { DeleteBuffers(); }
    // Slot 8: the buffers belong to the buffer table, which is the main
    // thread's; they go here, before the collector may delete the object on
    // its own thread.
    void ClearWeakRefs() override {
        DeleteBuffers();
        ZBObjectBase::ClearWeakRefs();
    }
    void DeleteBuffers() {
        for (ZipItem& item : items) {
            if (item.buffer >= 0) Buffer_Delete(item.buffer);
            item.buffer = -1;
        }
        if (archiveBuffer >= 0) Buffer_Delete(archiveBuffer);
        if (scratchBuffer >= 0) Buffer_Delete(scratchBuffer);
        archiveBuffer = scratchBuffer = -1;
    }
    void Free(bool keepSmallMap) override {
        ZBObjectBase::Free(keepSmallMap);
        delete this;
    }
    void FreeToList(bool keepSmallMap, DecrefList* list) override {
        ZBObjectBase::FreeToList(keepSmallMap, list);
        delete this;
    }

    int32_t requestId = -1;             // id of the first load of the current save
    int32_t level;                      // 0 to 9 as given; entries are always deflated at level 9
    std::atomic<int32_t> pending{0};    // loads of the current save still outstanding
    std::atomic<bool> busy{false};      // a save is in progress
    std::string outputPath;             // the path zip_save was given
    int32_t archiveBuffer = -1;         // receives the finished archive
    int32_t scratchBuffer = -1;         // the archive is first written here
    int32_t status = 0;                 // -1 once any step of the current save failed
    bool scratchPinned = false;         // the save holds a pin of the scratch buffer
    std::vector<ZipItem> items;

    // Handed to the build job: the buffers themselves, taken on the main thread.
    IBuffer* archive = nullptr;
    IBuffer* scratch = nullptr;
    std::vector<IBuffer*> loaded;       // per item; null when its load gave nothing
};

ZBZipFile* ZipArg(RValue* args, int i) {
    RValue* v = &args[i];
    if (Value_Kind(v) != VALUE_OBJECT || v->obj == nullptr || v->obj->kind != kObjectKindZipFile) return nullptr;
    return static_cast<ZBZipFile*>(v->obj);
}

// Drops one pin of a buffer that still exists.
void Unpin(int32_t index) {
    if (IBuffer* b = Buffer_GetByIndex(index)) {
        if (--b->refCount < 0) Console_Printf("Decrementing buffer ref count to less than zero\n");
    }
}

// The save is over (main thread): its event, the pins let go, the object free
// to change and to be collected.
void Finish(ZBZipFile* zip) {
    Unzip_PostResult(zip->requestId, zip->status);
    Unpin(zip->archiveBuffer);
    if (zip->scratchPinned) Unpin(zip->scratchBuffer);
    zip->scratchPinned = false;
    zip->busy.store(false);
    ObjectContainer_Remove(zip);
}

// Finishes a save that failed before its archive was built: the load buffers'
// pins go too.
void FinishFailedBuild(ZBZipFile* zip) {
    zip->status = -1;
    for (const ZipItem& item : zip->items) Unpin(item.buffer);
    Finish(zip);
}

int32_t OnWritten(HTTP_REQ_CONTEXT* context, void* user, int32_t* mapId) {
    *mapId = -1;
    ASYNC_SAVE_LOAD_REQ_CONTEXT* save = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(context);
    ZBZipFile* zip = static_cast<ZBZipFile*>(user);
    if (save == nullptr || zip == nullptr) return 0;
    for (AsyncBufferFile* e = save->files; e != nullptr; e = e->next) {
        if (save->status == 0) {
            Console_Printf("Couldn't write file: %s\n", e->name);
            zip->status = -1;
        }
        if (Buffer_GetByIndex(e->bufferIndex) == nullptr) {
            Console_Printf(save->status != 0 ? "File %s written, but buffer %d no longer exists\n"
                                             : "Couldn't write file: %s - buffer %d no longer exists\n",
                           e->name, e->bufferIndex);
            zip->status = -1;
        }
    }
    // The archive buffer's pin drops in Finish.
    Finish(zip);
    return 0;
}

// Main thread: writes the built archive, or ends a save whose build failed.
void WriteJob(void* data) {
    ZBZipFile* zip = static_cast<ZBZipFile*>(data);
    for (const ZipItem& item : zip->items) Unpin(item.buffer);
    if (zip->status != 0) {
        Finish(zip);
        return;
    }
    // Only the archive buffer stays pinned while it is written.
    Unpin(zip->scratchBuffer);
    zip->scratchPinned = false;
    if (Buffer_SaveAsync(zip->archiveBuffer, zip->outputPath.c_str(), 0, -1, OnWritten, zip, false, "") < 0) {
        zip->status = -1;
        Finish(zip);
    }
}

// Job worker: the archive from the loaded buffers, into the archive buffer.
void BuildJob(void* data) {
    ZBZipFile* zip = static_cast<ZBZipFile*>(data);
    ZipArchive* archive = Zip_OpenBuffer(zip->archive, nullptr, zip->scratch);
    if (archive == nullptr) {
        Console_Printf("Couldn't start creation of zip: %s\n", zip->outputPath.c_str());
        zip->status = -1;
    } else {
        for (size_t i = 0; i < zip->items.size(); ++i) {
            IBuffer* b = zip->loaded[i];
            if (b == nullptr) continue;
            ZipSource* source = Zip_SourceFromMemory(archive, b->data, b->usedSize, false);
            // A name used twice keeps the first file.
            if (source != nullptr && Zip_AddEntry(archive, zip->items[i].name.c_str(), source) < 0) {
                Zip_FreeSource(source);
            }
        }
        if (Zip_Commit(archive) != 0) {
            Console_Printf("Couldn't finish creation of zip: %s\n", zip->outputPath.c_str());
            Zip_Free(archive);
            zip->status = -1;
        }
    }
    if (Runner_Jobs()->Submit(WriteJob, nullptr, zip, -1, nullptr, 0, true) < 0) {
        // The job manager refuses only while it is being torn down at
        // shutdown, when the main thread is freeing the buffer table, the
        // object container and the event queue and no event pass follows. So
        // this worker does not post the event, drop the pins or take the
        // object out of the container itself (that would race the main
        // thread): the save ends failed and not busy, and shutdown frees the
        // rest.
        Console_Printf("Unable to start job to write zip file %s\n", zip->outputPath.c_str());
        zip->status = -1;
        zip->busy.store(false);
    }
}

// Main thread, in the event pass: one file of the save was loaded, or not.
int32_t OnFileLoaded(HTTP_REQ_CONTEXT* context, void* user, int32_t* mapId) {
    *mapId = -1;
    ASYNC_SAVE_LOAD_REQ_CONTEXT* load = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(context);
    ZBZipFile* zip = static_cast<ZBZipFile*>(user);
    if (load == nullptr) {
        Console_Printf("Couldn't load file <unknown> to add to zip\n");
        return 0;
    }
    bool failed = load->status == 0;
    for (AsyncBufferFile* e = load->files; e != nullptr; e = e->next) {
        if (failed) {
            if (zip != nullptr) {
                Console_Printf("Couldn't load file: %s to add to zip: %s\n", e->name, zip->outputPath.c_str());
            } else {
                Console_Printf("Couldn't load file: %s to add to zip\n", e->name);
            }
        }
        if (Buffer_GetByIndex(e->bufferIndex) == nullptr) {
            Console_Printf("Couldn't load file: %s, as buffer %d no longer exists\n", e->name, e->bufferIndex);
            failed = true;
        }
    }
    if (zip == nullptr) return 0;
    if (failed) zip->status = -1;
    if (zip->pending.fetch_sub(1) != 1) return 0;

    if (zip->status == 0) {
        zip->archive = Buffer_GetByIndex(zip->archiveBuffer);
        zip->scratch = Buffer_GetByIndex(zip->scratchBuffer);
        if (zip->archive == nullptr || zip->scratch == nullptr) {
            Console_Printf("Couldn't save buffers for zip: %s\n", zip->outputPath.c_str());
            zip->status = -1;
        }
    }
    if (zip->status == 0) {
        zip->loaded.assign(zip->items.size(), nullptr);
        for (size_t i = 0; i < zip->items.size(); ++i) zip->loaded[i] = Buffer_GetByIndex(zip->items[i].buffer);
        if (Runner_Jobs()->Submit(BuildJob, nullptr, zip, -1, nullptr, 0, false) >= 0) return 0;
    }
    FinishFailedBuild(zip);
    return 0;
}

#define BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

BUILTIN(F_ZipCreate) {
    int32_t level = 0;
    if (argc > 0) {
        level = Arg_GetInt32(args, 0);
        if (level < 0 || level > 9) {
            Console_Printf(
                "zip_create() - compression level must be between 0 and 9 but specified value was %d - reverting to "
                "default\n",
                level);
            level = 0;
        }
    }
    Value_SetObject(result, new ZBZipFile(level));
}

BUILTIN(F_ZipAddFile) {
    Value_SetReal(result, -1);
    if (argc < 3) {
        Error_ReportRuntime("zip_add_file() - wrong number of arguments passed to function");
        return;
    }
    ZBZipFile* zip = ZipArg(args, 0);
    if (zip == nullptr) {
        Error_ReportRuntime("zip_add_file() - first argument should be zip file object");
        return;
    }
    if (Value_Kind(&args[1]) != VALUE_STRING) {
        Error_ReportRuntime("zip_add_file() - second argument should be path to destination location in zip file");
        return;
    }
    if (Value_Kind(&args[2]) != VALUE_STRING) {
        Error_ReportRuntime("zip_add_file() - third argument should be path to source file");
        return;
    }
    if (zip->busy.load()) {
        Error_ReportRuntime("zip_add_file() - can't add new file as specified zip file is currently being saved");
        return;
    }
    ZipItem item;
    item.name = Arg_GetString(args, 1);
    item.source = Arg_GetString(args, 2);
    zip->items.push_back(std::move(item));
    Value_SetReal(result, 0);
}

BUILTIN(F_ZipSave) {
    Value_SetReal(result, -1);
    if (Buffer_IsGroupOpen()) {
        Error_ReportRuntime("zip_save() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
        return;
    }
    if (argc != 2) {
        Error_ReportRuntime("zip_save() - wrong number of arguments passed to function");
        return;
    }
    ZBZipFile* zip = ZipArg(args, 0);
    if (zip == nullptr) {
        Error_ReportRuntime("zip_save() - first argument should be zip file object");
        return;
    }
    if (Value_Kind(&args[1]) != VALUE_STRING) {
        Error_ReportRuntime("zip_save() - second argument should be output path");
        return;
    }
    if (zip->busy.load()) {
        Error_ReportRuntime(
            "zip_save() - can't trigger save as a save of the specified zip file is currently in progress");
        return;
    }
    zip->status = 0;
    ObjectContainer_Add(zip);
    zip->outputPath = Arg_GetString(args, 1);
    zip->busy.store(true);
    // The archive and scratch buffers are made by the first save and reused
    // (emptied below) by every later one: two new buffers per save would
    // leave the earlier ones in the table, unreachable, until the game ends.
    if (zip->archiveBuffer < 0) zip->archiveBuffer = Buffer_Create(0, eBuffer_Grow, 1);
    if (zip->scratchBuffer < 0) zip->scratchBuffer = Buffer_Create(0, eBuffer_Grow, 1);
    IBuffer* archive = Buffer_GetByIndex(zip->archiveBuffer);
    IBuffer* scratch = Buffer_GetByIndex(zip->scratchBuffer);
    if (archive == nullptr || scratch == nullptr) {
        zip->busy.store(false);
        ObjectContainer_Remove(zip);
        Error_ReportRuntime("zip_save() - couldn't create buffer for output zip");
        return;
    }
    // An earlier save's archive is not built on.
    archive->Resize(0);
    scratch->Resize(0);
    scratch->Seek(eBufferSeek_Start, 0);
    ++archive->refCount;
    ++scratch->refCount;
    zip->scratchPinned = true;

    zip->pending.store(int32_t(zip->items.size()));
    int32_t started = 0;
    for (size_t i = 0; i < zip->items.size(); ++i) {
        ZipItem& item = zip->items[i];
        if (item.buffer >= 0) Buffer_Delete(item.buffer);
        item.buffer = Buffer_Create(0, eBuffer_Grow, 1);
        const int32_t id = Buffer_LoadAsync(item.buffer, item.source.c_str(), 0, -1, OnFileLoaded, zip, false, "");
        if (id < 0) {
            zip->pending.fetch_sub(1);
            Buffer_Delete(item.buffer);
            item.buffer = -1;
            continue;
        }
        if (i == 0) zip->requestId = id;
        ++started;
    }
    if (started > 0) {
        Value_SetReal(result, zip->requestId);
        return;
    }
    zip->busy.store(false);
    Unpin(zip->archiveBuffer);
    Unpin(zip->scratchBuffer);
    zip->scratchPinned = false;
    ObjectContainer_Remove(zip);
}

#undef BUILTIN

}  // namespace

void ZipSave_RegisterBuiltins() {
    // After zip_unzip and zip_unzip_async (Unzip_RegisterBuiltins).
    Builtin_Register("zip_create", F_ZipCreate, -1);
    Builtin_Register("zip_add_file", F_ZipAddFile, 3);
    Builtin_Register("zip_save", F_ZipSave, 2);
}
