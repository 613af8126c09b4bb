/*
 * Turns buffer saves and loads into requests whose file work waits for a later pass, and gathers
 * the calls made inside an open group into one such request. A call builds a file entry; outside a
 * group the entry becomes a request at once, inside one it waits in a pending list until the
 * group's end hands the list over. From then on the request owns its entries: AsyncBuffer_Process
 * reads or writes the files and marks it finished, the completion drops the load pins and builds
 * the event map, and the destructor frees the entries. The open group's name and the two pending
 * lists are shared state, and at most one of the lists is filled at a time.
 */
#include "runner/io/BufferAsync.h"

#include <string.h>

#include <string>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/FilePath.h"

namespace {

// The group name of requests made outside a group.
constexpr const char* kDefaultGroup = "default";
// Event subtype of the save-and-load event.
constexpr int32_t kSaveLoadSubtype = 72;
// Room for a group folder resolved into the save area.
constexpr size_t kGroupFolderSize = 1024;

// ---- pending state: the open group and the entries it gathers ----

char* g_OpenGroup = nullptr;               // own copy; null while no group is open
// Filled only while a group is open: a grouped call outside a group pushes its entry and takes it
// straight out again. A save is refused while loads are pending and a load while saves are, so the
// group's end finds one kind only.
AsyncBufferFile* g_PendingSaves = nullptr;
AsyncBufferFile* g_PendingLoads = nullptr;

// ---- group options: stored for console save services, read by nothing here ----

struct GroupOptions {
    std::string subtitle;
    std::string ps4TitleId, ps4Fingerprint, ps5TitleId, ps5Fingerprint;
    std::string slotTitle;
    bool showDialog = false;
    int32_t savePadIndex = 0;
    int32_t saveSlotSize = 0;
    int32_t vitaOutOfSpaceMessage = 0;
    // Goes back to -1 whenever a group with content ends, while the other options keep their
    // values from group to group until AsyncBuffer_Reset.
    int32_t accountIndex = -1;
    int32_t psCreateBackup = 0;
    bool ps5NoSpaceDialog = false;
    bool ps5RetrySaveWhenNoSpace = false;
};
GroupOptions g_Options;

// The entry comes from the engine allocator and no constructor runs, so a field added to the
// struct must be set here as well. A null name becomes "", which lets the path code read e->name
// without a null test. bytes stays null until a save fills it.
AsyncBufferFile* NewEntry(int32_t index, const char* name, int32_t size, int32_t offset, void* user) {
    AsyncBufferFile* entry = static_cast<AsyncBufferFile*>(MEM_ALLOC(sizeof(AsyncBufferFile)));
    entry->next = nullptr;
    entry->bufferIndex = index;
    entry->name = String_Duplicate(name != nullptr ? name : "");
    entry->bytes = nullptr;
    entry->size = size;
    entry->offset = offset;
    entry->user = user;
    return entry;
}

// Drops one pin per entry, so a buffer that appears twice in the list loses two pins, matching the
// two its loads took. It reads the entries and so has to run before AsyncBuffer_FreeFiles.
void ReleasePins(AsyncBufferFile* list) {
    for (AsyncBufferFile* e = list; e != nullptr; e = e->next) AsyncBuffer_ReleaseBuffer(e->bufferIndex);
}

// Absolute names: "X:\..." or "X:/...", "\..." or "/...", and "\\?\...".
bool IsAbsoluteName(const char* name) {
    // One leading separator is enough, which also covers the "\\?\" form. A drive name needs a
    // separator after the colon: "C:/a" is absolute, while "C:a" counts as relative and gets the
    // group folder in front.
    if (name[0] == '\\' || name[0] == '/') return true;
    return strlen(name) >= 3 && name[1] == ':' && (name[2] == '\\' || name[2] == '/');
}

// Group names may not hold whitespace or folder separators.
bool IsValidGroupName(const char* name) {
    // The empty name passes, as it holds none of these characters. Such a group gives a request
    // with groupNameEmpty set, whose file names get no folder in front.
    return strpbrk(name, " \t\r\n\\/") == nullptr;
}

// A save request for the list with the group name given, or "default".
int32_t MakeSaveRequest(AsyncBufferFile* list, const char* group, HttpResultFn completion, void* user) {
    // The constructor links the request into the request list, so no pointer is kept here and the
    // id is all the caller gets. The list belongs to the request from this line on.
    ASYNC_SAVE_LOAD_REQ_CONTEXT* request = new ASYNC_SAVE_LOAD_REQ_CONTEXT(
        list, group != nullptr ? group : kDefaultGroup, true, completion, user);
    return request->m_id;
}

// One failed file sets the status to 0 but does not stop the loop, so the remaining files are
// still written and the single event reports the failure for all of them.
void ProcessSave(ASYNC_SAVE_LOAD_REQ_CONTEXT* request) {
    char folder[kGroupFolderSize];
    folder[0] = '\0';
    // A failed resolve may leave part of a path behind, so the folder is blanked; the names are
    // then used as given, without a group folder.
    if (Path_ResolveSave(folder, sizeof folder, request->groupName) != 0) folder[0] = '\0';
    for (AsyncBufferFile* e = request->files; e != nullptr; e = e->next) {
        std::string path = e->name;
        // In group "slot1" the name "a.bin" becomes the resolved folder plus "/a.bin", while
        // "C:/a.bin" is left as it is.
        if (!IsAbsoluteName(e->name) && folder[0] != '\0' && !request->groupNameEmpty) {
            path = std::string(folder) + "/" + e->name;
        }
        // An entry with nothing to save has null bytes and goes out with length 0. The test on
        // size keeps a negative value from turning into a huge size_t.
        if (!File_WriteToSave(path.c_str(), e->bytes, size_t(e->size > 0 ? e->size : 0))) request->status = 0;
    }
}

// The whole file from the save area when it is there, else from the bundle
// folder; null when neither gives it or it is too big for a buffer.
uint8_t* ReadEither(const char* name, int32_t* sizeOut) {
    uint32_t size = 0;
    uint8_t* data = nullptr;
    if (File_ExistsInSave(name)) data = File_LoadFromSave(name, &size);
    // Also reached when the save area has the file but loading it gave nothing, so the bundle copy
    // stands in for an unreadable one.
    if (data == nullptr) data = File_LoadFromBundle(name, &size);
    // Buffer sizes are int32_t: a file of 3,000,000,000 bytes would come out as -1,294,967,296
    // after the cast below. It is freed here because the caller sees only null and has nothing to
    // free.
    if (data != nullptr && size > uint32_t(INT32_MAX)) {
        Memory_Free(data);
        return nullptr;
    }
    *sizeOut = int32_t(size);
    return data;
}

// The prefix is the bare group name, not a resolved folder as in ProcessSave, because the same
// relative name is tried in the save area and in the bundle.
void ProcessLoad(ASYNC_SAVE_LOAD_REQ_CONTEXT* request) {
    const char* prefix = request->groupName;
    for (AsyncBufferFile* e = request->files; e != nullptr; e = e->next) {
        std::string path = e->name;
        if (!IsAbsoluteName(e->name) && prefix[0] != '\0' && !request->groupNameEmpty) {
            path = std::string(prefix) + "/" + e->name;
        }
        int32_t size = 0;
        uint8_t* data = ReadEither(path.c_str(), &size);
        // For "a.bin" in group "slot1" the order is "slot1/a.bin" in the save area, then in the
        // bundle, then plain "a.bin" in both. The comparison skips the second round when no prefix
        // was added, since it would only repeat the first.
        if (data == nullptr && path != e->name) data = ReadEither(e->name, &size);
        if (data == nullptr) {
            // The buffer of a missing file keeps its contents, and the other files of the request
            // are still loaded.
            request->status = 0;
            continue;
        }
        // A buffer deleted in the meantime is skipped; the file still counts as read.
        IBuffer* buffer = Buffer_GetByIndex(e->bufferIndex);
        // The file's bytes are taken from its start; e->size says how many, with -1 for all, and
        // e->offset where they land. Both were stored unchecked by the call, as the file's length
        // is first known here.
        if (buffer != nullptr) Buffer_CopyRegion(buffer, data, size, 0, e->size, e->offset, true, false, false);
        Memory_Free(data);
    }
}

}  // namespace

// ---- the request ----

ASYNC_SAVE_LOAD_REQ_CONTEXT::ASYNC_SAVE_LOAD_REQ_CONTEXT(AsyncBufferFile* list, const char* group, bool isSave,
                                                         HttpResultFn completion, void* user)
    : HTTP_REQ_CONTEXT(nullptr, 0, completion != nullptr ? completion : AsyncBuffer_Complete, nullptr, user, true),
      files(list),
      groupName(String_Duplicate(group != nullptr ? group : kDefaultGroup)),
      save(isSave),
      status(1),
      error(0),
      groupNameEmpty(groupName[0] == '\0') {
    // Main thread: the dispatcher that could see the request runs on this
    // thread too, so the frame routine is in place before it looks.
    m_onFrame = AsyncBuffer_Process;
}

// Frees the entries without touching reference counts, so the pins of a load must be gone by now.
// AsyncBuffer_Complete drops them; a completion given by the caller runs in its place and has that
// duty itself.
ASYNC_SAVE_LOAD_REQ_CONTEXT::~ASYNC_SAVE_LOAD_REQ_CONTEXT() {
    AsyncBuffer_FreeFiles(files);
    files = nullptr;
    MEM_FREE(groupName);
    groupName = nullptr;
}

// The next pointer is read before the entry is freed, as it lives inside it. A null list does
// nothing, so callers pass their lists untested.
void AsyncBuffer_FreeFiles(AsyncBufferFile* list) {
    while (list != nullptr) {
        AsyncBufferFile* next = list->next;
        if (list->name != nullptr) MEM_FREE(list->name);
        if (list->bytes != nullptr) MEM_FREE(list->bytes);
        MEM_FREE(list);
        list = next;
    }
}

// A bad index or an empty slot prints a line and returns instead of raising an error, so a walk
// over a list of entries still reaches the rest.
void AsyncBuffer_ReleaseBuffer(int32_t index) {
    if (index < 0 || index >= Buffer_SlotCount()) {
        Console_Printf("Attempting to dec buffer ref count on buffer with invalid index %d\n", index);
        return;
    }
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer == nullptr) {
        Console_Printf("Attempting to dec buffer ref count on buffer that doesn't exist index: %d\n", index);
        return;
    }
    if (--buffer->refCount < 0) Console_Printf("Decrementing buffer ref count to less than zero\n");
}

// ---- saves and loads ----

int32_t Buffer_SaveAsync(int32_t index, const char* name, int32_t offset, int32_t size, HttpResultFn completion,
                         void* user, bool grouped, const char* group) {
    // Tested before anything is allocated or pinned, so the refusal has nothing to undo. A call
    // that is not grouped skips it, because its entry stays out of the pending lists.
    if (grouped && g_PendingLoads != nullptr) {
        Error_ReportRuntime("mixing async save and loads in the same group");
        return -1;
    }
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer == nullptr) {
        Error_ReportRuntime("Illegal Buffer Index %d", index);
        return -1;
    }
    const int32_t used = buffer->usedSize;
    if (offset < 0) offset = 0;
    if (offset > used) offset = used;
    // With 100 used bytes, offset 40 and size 80, the end would be 120, so the size becomes 60;
    // offset 150 is first cut to 100 and leaves size 0. The sum is taken in 64 bits because offset
    // plus a size near INT32_MAX would overflow an int32_t.
    if (size < 0 || int64_t(offset) + size > used) size = used - offset;

    AsyncBufferFile* entry = NewEntry(index, name, size, offset, user);
    if (size > 0) {
        entry->bytes = static_cast<uint8_t*>(MEM_ALLOC_RAW(size_t(size)));
        memcpy(entry->bytes, buffer->data + offset, size_t(size));
    }

    if (!grouped) return MakeSaveRequest(entry, group, completion, user);
    entry->next = g_PendingSaves;
    g_PendingSaves = entry;
    // The entry stays in the list for buffer_async_group_end, and -1 says that there is no request
    // id yet.
    if (g_OpenGroup != nullptr) return -1;
    // Outside a group the pending saves hold this entry alone.
    AsyncBufferFile* list = g_PendingSaves;
    g_PendingSaves = nullptr;
    AsyncBufferFile* loads = g_PendingLoads;
    g_PendingLoads = nullptr;
    ReleasePins(loads);
    AsyncBuffer_FreeFiles(loads);
    return MakeSaveRequest(list, group, completion, user);
}

int32_t Buffer_LoadAsync(int32_t index, const char* name, int32_t offset, int32_t size, HttpResultFn completion,
                         void* user, bool grouped, const char* group) {
    if (grouped && g_PendingSaves != nullptr) {
        Error_ReportRuntime("mixing async save and loads in the same group");
        return -1;
    }
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer == nullptr) {
        Error_ReportRuntime("Illegal Buffer Index %d", index);
        return -1;
    }
    // The pin is taken after both checks, so the early returns leave none behind. From here each
    // path must lead to a ReleasePins over the list that holds the entry.
    ++buffer->refCount;
    AsyncBufferFile* entry = NewEntry(index, name, size, offset, user);
    const char* groupName = group != nullptr ? group : kDefaultGroup;
    // Passing false leaves the pending lists alone, so a load made by another module does not
    // disturb a group that game code has open.
    if (!grouped) return AsyncBuffer_StartLoad(entry, groupName, completion, user, false);
    entry->next = g_PendingLoads;
    g_PendingLoads = entry;
    if (g_OpenGroup != nullptr) return -1;
    return AsyncBuffer_StartLoad(g_PendingLoads, groupName, completion, user, true);
}

bool Buffer_IsGroupOpen() {
    return g_OpenGroup != nullptr;
}

// Takes over the list whether it succeeds or not: either the new request owns it, or the refusal
// frees it. The caller must not touch the entries afterwards.
int32_t AsyncBuffer_StartLoad(AsyncBufferFile* list, const char* group, HttpResultFn completion, void* user,
                              bool clearPending) {
    if (clearPending) {
        // The pending entries now belong to the list (loads) or go (saves).
        AsyncBufferFile* saves = g_PendingSaves;
        // Emptied before the bundle check because a refusal frees the list and raises an error; a
        // global still pointing to it would then be left with freed entries. The parameter keeps
        // the head of the loads alive meanwhile.
        g_PendingSaves = nullptr;
        g_PendingLoads = nullptr;
        AsyncBuffer_FreeFiles(saves);
    }
    int32_t count = 0;
    for (AsyncBufferFile* e = list; e != nullptr; e = e->next) ++count;
    // A lone entry skips the check, so a single load may come from the bundle, through the
    // fallback in ReadEither.
    if (count >= 2) {
        // A group reads from one place only: all from the save area.
        for (AsyncBufferFile* e = list; e != nullptr; e = e->next) {
            Console_Printf("LOAD: checking file %s\n", e->name);
            // The name is tested as the call gave it, without the group name in front, and the
            // first hit refuses the whole list.
            if (File_Exists(e->name)) {
                Console_Printf("LOAD: numFiles %d, numBundleFiles %d\n", count, 1);
                // The entries' pins go before the error is raised: raised, it
                // does not return, and the buffers could never be deleted.
                ReleasePins(list);
                AsyncBuffer_FreeFiles(list);
                Error_ReportRuntime("Do not mix buffer loads from bundle and savedata in one group.");
                return -1;
            }
        }
    }
    Console_Printf("LOAD: numFiles %d, numBundleFiles %d\n", count, 0);
    ASYNC_SAVE_LOAD_REQ_CONTEXT* request =
        new ASYNC_SAVE_LOAD_REQ_CONTEXT(list, group != nullptr ? group : kDefaultGroup, false, completion, user);
    return request->m_id;
}

// Installed as the frame routine by the request's constructor, which is what makes the downcast
// valid.
void AsyncBuffer_Process(HTTP_REQ_CONTEXT* context) {
    ASYNC_SAVE_LOAD_REQ_CONTEXT* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(context);
    // A second call after the work is done must do nothing, or the files would be written or
    // copied in again.
    if (request->m_state.load() == eHttpState_Finished) return;
    if (request->save) {
        ProcessSave(request);
    } else {
        ProcessLoad(request);
    }
    // Stored last, so whoever sees the finished state also finds the final status and the loaded
    // bytes in place.
    request->m_state.store(eHttpState_Finished);
}

int32_t AsyncBuffer_Complete(HTTP_REQ_CONTEXT* context, void* /*user*/, int32_t* mapId) {
    ASYNC_SAVE_LOAD_REQ_CONTEXT* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(context);
    // Done before the map is handed back, so the buffers can already be deleted by the game code
    // that handles the event. Saves copied their bytes and took no pins.
    if (!request->save) ReleasePins(request->files);
    *mapId = DsMap_CreateFromPairs(3, "id", double(request->m_id), nullptr, "status",
                                   double(request->status != 0 ? 1 : 0), nullptr, "error", double(request->error),
                                   nullptr);
    return kSaveLoadSubtype;
}

// Covers only what no request owns yet; requests already made are left to the request list.
void AsyncBuffer_Reset() {
    if (g_OpenGroup != nullptr) MEM_FREE(g_OpenGroup);
    g_OpenGroup = nullptr;
    AsyncBuffer_FreeFiles(g_PendingSaves);
    g_PendingSaves = nullptr;
    // The pins go first, since releasing them reads the indices from the entries that the next
    // call frees.
    ReleasePins(g_PendingLoads);
    AsyncBuffer_FreeFiles(g_PendingLoads);
    g_PendingLoads = nullptr;
    g_Options = GroupOptions();
}

// ---- built-ins ----

namespace {

#define BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

// The buffer index of argument 0 through the reference conversion, which
// reports an index outside the table; the callers report an empty slot
// ("Illegal Buffer Index %d") themselves. False after the conversion's report.
bool BufferIndexArg(RValue* args, int32_t* index) {
    *index = Arg_GetRef(args, 0, REF_BUFFER, Buffer_SlotCount(), nullptr, false, false);
    // The index is stored even when this answers false, so callers must look at the result before
    // using it.
    return *index >= 0 && *index < Buffer_SlotCount();
}

BUILTIN(F_BufferSaveAsync) {
    (void)argc;
    // Set before the first check, so an early return or an error that does not return leaves -1
    // for the script.
    Value_SetReal(result, -1);
    int32_t index = -1;
    if (!BufferIndexArg(args, &index)) return;
    // The group is passed as null even while one is open: its name is applied by
    // buffer_async_group_end, and outside a group null turns into "default".
    Value_SetReal(result, Buffer_SaveAsync(index, Arg_GetString(args, 1), Arg_GetInt32(args, 2),
                                           Arg_GetInt32(args, 3), nullptr, nullptr, true, nullptr));
}

BUILTIN(F_BufferLoadAsync) {
    (void)argc;
    Value_SetReal(result, -1);
    int32_t index = -1;
    if (!BufferIndexArg(args, &index)) return;
    const char* name = Arg_GetString(args, 1);
    int32_t offset = Arg_GetInt32(args, 2);
    int32_t size = Arg_GetInt32(args, 3);
    // All arguments are converted before this point, so an error raised by a conversion cannot
    // leave the buffer pinned.
    if (g_PendingSaves != nullptr) {
        Error_ReportRuntime("mixing async save and loads in the same group");
        return;
    }
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer == nullptr) {
        Error_ReportRuntime("Illegal Buffer Index %d", index);
        return;
    }
    ++buffer->refCount;
    AsyncBufferFile* entry = NewEntry(index, name, size, offset, nullptr);
    entry->next = g_PendingLoads;
    g_PendingLoads = entry;
    // The -1 set at the top stands as the answer; the id comes from buffer_async_group_end.
    if (g_OpenGroup != nullptr) return;
    Value_SetReal(result, AsyncBuffer_StartLoad(g_PendingLoads, kDefaultGroup, nullptr, nullptr, true));
}

BUILTIN(F_BufferAsyncGroupBegin) {
    (void)argc;
    Value_Free(result);
    Value_InitUndefined(result);
    const char* name = Arg_GetString(args, 0);
    if (g_OpenGroup != nullptr) {
        Error_ReportRuntime("only one buffer group at a time");
        return;
    }
    if (!IsValidGroupName(name)) {
        Error_ReportRuntime("Group name should not contain whitespace or slash characters.");
        return;
    }
    // Copied because the text belongs to the script's argument, while the group stays open over
    // later calls.
    g_OpenGroup = String_Duplicate(name);
}

BUILTIN(F_BufferAsyncGroupEnd) {
    (void)argc;
    (void)args;
    Value_SetReal(result, -1);
    if (g_OpenGroup == nullptr) {
        Error_ReportRuntime("no matching buffer_group_begin");
        return;
    }
    if (g_PendingLoads == nullptr && g_PendingSaves == nullptr) {
        Error_ReportRuntime("no content in group to save");
        return;
    }
    // The group closes before its request is made: a refused group of loads
    // raises an error that does not return, and would otherwise leave the
    // group open for good.
    char* group = g_OpenGroup;
    g_OpenGroup = nullptr;
    g_Options.accountIndex = -1;
    // Frees the name when the scope is left, by return or by exception. Until then it must live,
    // because the request constructor makes its own copy from it.
    struct GroupName {
        char* text;
        ~GroupName() { MEM_FREE(text); }
    } name{group};
    int32_t id = -1;
    if (g_PendingLoads != nullptr) {
        id = AsyncBuffer_StartLoad(g_PendingLoads, group, nullptr, nullptr, true);
    } else {
        AsyncBufferFile* list = g_PendingSaves;
        // Emptied before the request is made, as the request then owns the entries and a later
        // save must not be linked to them.
        g_PendingSaves = nullptr;
        id = MakeSaveRequest(list, group, nullptr, nullptr);
    }
    Value_SetReal(result, id);
}

// The answer is 1 for the text options and for "showdialog"; the other options leave the 0 set
// here.
BUILTIN(F_BufferAsyncGroupOption) {
    (void)argc;
    Value_SetReal(result, 0);
    const char* option = Arg_GetString(args, 0);
    std::string name = option;
    // Pairs an option name with a pointer to its member, so a new text option needs only a field
    // and a table row.
    struct TextOption {
        const char* name;
        std::string GroupOptions::*field;
    };
    static const TextOption kTextOptions[] = {
        {"subtitle", &GroupOptions::subtitle},         {"ps4_titleid", &GroupOptions::ps4TitleId},
        {"ps4_fingerprint", &GroupOptions::ps4Fingerprint}, {"ps5_titleid", &GroupOptions::ps5TitleId},
        {"ps5_fingerprint", &GroupOptions::ps5Fingerprint}, {"slottitle", &GroupOptions::slotTitle},
    };
    for (const TextOption& o : kTextOptions) {
        if (name == o.name) {
            g_Options.*o.field = Arg_GetString(args, 1);
            Value_SetReal(result, 1);
            return;
        }
    }
    if (name == "showdialog") {
        g_Options.showDialog = Arg_GetBool(args, 1);
        Value_SetReal(result, 1);
        return;
    }
    // Takes effect at once and is not kept in g_Options, so AsyncBuffer_Reset does not undo it.
    if (name == "temprloc") {
        // The folder becomes usable for file operations, like the save area.
        AllowedPaths_Add(&AllowedPaths_Save, Arg_GetString(args, 1), 1);
        return;
    }
    struct IntOption {
        const char* name;
        int32_t GroupOptions::*field;
    };
    static const IntOption kIntOptions[] = {
        {"savepadindex", &GroupOptions::savePadIndex},
        {"saveslotsize", &GroupOptions::saveSlotSize},
        {"vita_outofspace_msg", &GroupOptions::vitaOutOfSpaceMessage},
        {"accountindex", &GroupOptions::accountIndex},
        {"ps_create_backup", &GroupOptions::psCreateBackup},
    };
    for (const IntOption& o : kIntOptions) {
        if (name == o.name) {
            g_Options.*o.field = Arg_GetInt32(args, 1);
            return;
        }
    }
    // Kept out of the integer table because the field is a bool; a non-zero number counts as true.
    if (name == "ps5_nospace_dialog") {
        g_Options.ps5NoSpaceDialog = Arg_GetInt32(args, 1) != 0;
        return;
    }
    if (name == "ps5_retrysavewhennospace") {
        g_Options.ps5RetrySaveWhenNoSpace = Arg_GetInt32(args, 1) != 0;
        return;
    }
    Console_Printf("unknown option %s passed to F_BUFFER_Async_Group_Option\n", option);
}

#undef BUILTIN

}  // namespace

// The last number matches the arguments a built-in reads: four for a save or load, which use
// args[0] to args[3].
void AsyncBuffer_RegisterBuiltins() {
    Builtin_Register("buffer_save_async", F_BufferSaveAsync, 4);
    Builtin_Register("buffer_load_async", F_BufferLoadAsync, 4);
    Builtin_Register("buffer_async_group_begin", F_BufferAsyncGroupBegin, 1);
    Builtin_Register("buffer_async_group_end", F_BufferAsyncGroupEnd, 0);
    Builtin_Register("buffer_async_group_option", F_BufferAsyncGroupOption, 2);
}
