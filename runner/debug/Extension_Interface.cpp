/*
 * Builds the table of pointers through which extensions call back into the runner.
 * ExtensionInterface_Hand has ExtensionInterface_Fill write the table on its stack, then calls the
 * extension's entry with it. Some slots point straight at runner functions; others point at the
 * adapters here, which fit the parameters and turn away null names, wrong value kinds or unknown
 * ids before they pass a call on. The option and version entries answer texts from one shared set,
 * so that these outlive the values they were read from. An extension knows an entry by its slot
 * number alone, so the order of the table is the contract.
 */
#include "runner/debug/Extension_Interface.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "runner/base/Base64.h"
#include "runner/base/Console.h"
#include "runner/base/Crc32.h"
#include "runner/base/HashMap.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Mutex.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/debug/Extension_Main.h"
#include "runner/function/Ds.h"
#include "runner/function/Function_Extension.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/FilePath.h"
#include "runner/io/SaveArea.h"
#include "runner/net/AsyncEvent.h"
#include "runner/net/Http.h"
#include "runner/os/Dialog.h"
#include "runner/run/DataPackage.h"
#include "runner/run/Dialogs.h"
#include "runner/sprite/SpriteDraw.h"
#include "runner/sprite/SpriteFile.h"

namespace {

// Entry 0 formats into this many bytes.
constexpr size_t kDebugTextBytes = 1024;
// Requests started by extensions wait this long to connect.
constexpr int32_t kHttpConnectTimeout = 60000;
// Entry 97 reads this bit of the game header's option flags.
constexpr uint32_t kHeaderFlag16 = 1u << 16;
// Index that assigns a whole array value (entry 23).
constexpr int32_t kWholeValueIndex = int32_t(0x80000000u);

// Texts answered to extensions stay valid for the rest of the run; each
// distinct text is kept once.
std::set<std::string> g_answeredTexts;
// A std::set does not move its elements on insertion, so pointers handed out earlier stay valid as
// it grows. Asking for the same text twice answers the same pointer; nothing is erased, so the set
// grows with each new text.
const char* Keep(const std::string& text) { return g_answeredTexts.insert(text).first->c_str(); }

// A runner flag that nothing in the runner sets (entry 54).
bool g_connectionFlag = false;

const char* CurrentBuiltinName() {
    return g_CurrentBuiltin != nullptr && g_CurrentBuiltin->name != nullptr ? g_CurrentBuiltin->name
                                                                            : "Unknown Function";
}

// ---- consoles, messages, memory ----

void PrintDebug(const char* format, ...) {
    // Longer text is cut to 1023 characters plus the terminator.
    char text[kDebugTextBytes];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text goes through "%s", so a percent sign that came in with an argument is not
    // read as a format again.
    DebugConsole->Output("%s", text);
}

void PrintOutput(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    // Measuring uses up an argument list, so it runs on a copy and leaves args fresh for the
    // second pass that writes the text.
    va_copy(measure, args);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A negative length means the format could not be converted; nothing is printed then, and
    // va_end still runs.
    if (length >= 0) {
        auto* text = static_cast<char*>(MEM_ALLOC_RAW(size_t(length) + 1));
        vsnprintf(text, size_t(length) + 1, format, args);
        OutputConsole->Output("%s", text);
        Memory_FreeBlock(text);
    }
    va_end(args);
}

void ShowMessage(const char* text) {
    static const os::DialogButton kOk[] = {{1, "OK"}};
    os::DialogRequest request{Dialog_CaptionText(), text != nullptr ? text : "", kOk, 1, 1};
    os::Dialog_MessageBox(request);
}

void ReportError(const char* format, ...) {
    char text[kDebugTextBytes];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Error_ReportText(text);
}

// The size is 32 bits wide, so one request stays below 4 GiB.
void* MemAlloc(uint32_t size) { return Memory_AllocForCode(size); }
void* MemRealloc(void* block, uint32_t size) { return Memory_ReallocForCode(block, size); }
// Frees through the same call that PrintOutput uses for a MEM_ALLOC_RAW block, so the block
// answered by BufferGetContent can be given back here as well.
void MemFree(void* block) { Memory_FreeBlock(block); }

// ---- arguments and values ----

void* ArgPointer(const RValue* args, int i) {
    // A mismatch is reported with the argument counted from 1, so i = 0 reads as "argument 1".
    // Where the report returns, the extension gets null.
    if (Value_Kind(&args[i]) == VALUE_PTR) return args[i].ptr;
    Error_ReportRuntime("%s argument %d incorrect type (%s) expecting a Pointer", CurrentBuiltinName(), i + 1,
                        Value_KindName(&args[i]));
    return nullptr;
}

// Answers the argument value itself (the extension reads the struct or method
// through it), not the object it points at.
const RValue* ArgStruct(const RValue* args, int i) {
    // An object value whose pointer is null is reported as a wrong type too, so a non-null answer
    // has an object behind it.
    if (Value_Kind(&args[i]) == VALUE_OBJECT && args[i].obj != nullptr) return &args[i];
    Error_ReportRuntime("%s argument %d incorrect type (%s) expecting a struct (object)", CurrentBuiltinName(), i + 1,
                        Value_KindName(&args[i]));
    return nullptr;
}

double ValueToReal(const RValue* v) { return Value_Kind(v) == VALUE_REAL ? v->real : Value_ToReal(v); }

// Turns a value into a 64-bit address or handle according to its kind. Undefined, unset and
// unlisted kinds are reported and answer 0, which a caller can't tell from a real 0 by the result
// alone.
int64_t ValueToPointer(const RValue* v) {
    switch (Value_Kind(v)) {
        case VALUE_REAL:
        // Drops the fraction: 12.9 gives 12.
        case VALUE_BOOL: return int64_t(v->real);
        case VALUE_STRING: {
            const char* text = v->str != nullptr ? v->str->text : nullptr;
            // Text is read as hexadecimal, with or without "0x": "1F" and "0x1F" both give 31, and
            // "10" gives 16. Text that does not start with a hexadecimal number gives 0.
            return text != nullptr ? int64_t(strtoull(text, nullptr, 16)) : 0;
        }
        case VALUE_ARRAY:
        case VALUE_PTR:
        case VALUE_OBJECT:
        // For arrays, pointers and objects this answers the bits of the stored pointer, not
        // anything it points at. The answer holds no reference to the target.
        case VALUE_INT64: return v->i64;
        case VALUE_INT32:
        // Widening keeps the sign, so a stored -1 stays -1 and does not become 4294967295.
        case VALUE_REF: return int64_t(v->i32);
        case VALUE_UNDEFINED: Error_ReportRuntime("PTR argument is undefined"); return 0;
        case VALUE_UNSET: Error_ReportRuntime("PTR argument is unset"); return 0;
        default: Error_ReportRuntime("PTR argument incorrect type %d", int(Value_Kind(v))); return 0;
    }
}

void ValueSetElement(RValue* target, RValue* source, ZBObjectBase* owner, int32_t index) {
    // The lowest 32-bit number stands for the value as a whole; target is then replaced and need
    // not be an array, and owner is not used. Any other index goes to the element setter.
    if (index == kWholeValueIndex) {
        Value_Free(target);
        Value_CopyInto(target, source);
        return;
    }
    Value_SetArrayElement(target, source, owner, index);
}

bool ValueGetElement(RValue* result, RValue* source, ZBObjectBase* self, int32_t index, bool writeMode, bool grow) {
    return Array_GetElement(result, source, self, index, writeMode, grow);
}

void ValueCopy(RValue* destination, const RValue* source) {
    // The old content is released first, so destination must already hold an initialised value;
    // raw memory would be freed as if it were one.
    Value_Free(destination);
    Value_CopyInto(destination, source);
}

uint32_t ValueGetKind(const RValue* v) { return Value_Kind(v); }

int32_t ValueFree(RValue* v) {
    Value_Free(v);
    // Leaves a defined value behind, so that a later free or copy into v does not meet the
    // released content again.
    Value_InitUndefined(v);
    return 0;
}

void ValueSetRealArray(RValue* v, int32_t count, const double* reals) {
    Value_Free(v);
    Value_InitUndefined(v);
    // A count of 0 or less, or missing numbers, asks for an array of length 0, so reals is not
    // relied on when it is null.
    Array_CreateFromReals(v, count > 0 && reals != nullptr ? count : 0, reals);
}

int32_t ArrayLength(const RValue* v) {
    // -1 marks a value that is not an array, which keeps it apart from an empty array, whose
    // length is 0.
    return Value_Kind(v) == VALUE_ARRAY && v->arr != nullptr ? v->arr->length : -1;
}

// ---- scripts, functions, requests ----

int32_t FindFunctionId(const char* name) {
    // The start value is what the extension gets when the lookup writes no id.
    int32_t id = -1;
    Function_FindIdByName(name, &id);
    return id;
}

void HttpGet(const char* url, HttpResultFn process, HttpCleanupFn cleanup, void* user) {
    Http_Get(url, process, cleanup, user, kHttpConnectTimeout);
}
void HttpPost(const char* url, const char* body, HttpResultFn process, HttpCleanupFn cleanup, void* user) {
    Http_Post(url, body, process, cleanup, user, kHttpConnectTimeout);
}
void HttpRequest(const char* url, const char* method, const char* headers, const void* body, HttpResultFn process,
                 HttpCleanupFn cleanup, void* user, int32_t length) {
    // The entry takes length last, while Http_Request wants it after the timeout, so the arguments
    // cannot be passed on in the same order.
    Http_Request(url, method, headers, body, process, cleanup, user, kHttpConnectTimeout, length, false);
}

// Sprites filled from image data an extension downloads.
int32_t SpriteAsyncProcess(void* context, void* record, int32_t* mapId) {
    // The cast checks nothing: context has to be an HTTP_REQ_CONTEXT, which extensions see only as
    // an untyped pointer.
    return Sprite_AsyncLoadProcess(static_cast<HTTP_REQ_CONTEXT*>(context), record, mapId);
}
void SpriteAsyncCleanup(void* context) { Sprite_AsyncLoadCleanup(static_cast<HTTP_REQ_CONTEXT*>(context)); }
void* SpriteCreateAsync(int32_t* spriteIndex, int32_t ox, int32_t oy, int32_t frames, int32_t flags) {
    return Sprite_CreateForAsyncLoad(spriteIndex, ox, oy, frames, flags);
}

// Answers null when memory runs out instead of throwing into the extension. The extension owns the
// lock and ends it with MutexDestroy.
void* MutexCreate(const char* name) { return new (std::nothrow) Mutex(name != nullptr ? name : ""); }
void MutexDestroy(void* lock) { delete static_cast<Mutex*>(lock); }
// Locking and unlocking use the pointer unchecked, so it must come from a MutexCreate that
// succeeded and must not have been destroyed yet.
void MutexLock(void* lock) { static_cast<Mutex*>(lock)->Lock(); }
void MutexUnlock(void* lock) { static_cast<Mutex*>(lock)->Unlock(); }

// ---- data structures ----
// Extensions may pass any id: every map entry checks that the map exists,
// the add-list and clear entries with the report a bad map argument gets.

bool MapAddReal(int32_t id, const char* key, double number) {
    // The id is tested before the add, so an unknown map gives a plain false to the extension.
    return key != nullptr && DsMap_GetById(id) != nullptr && DsMap_AddRealById(id, key, number);
}
bool MapAddString(int32_t id, const char* key, const char* text) {
    // A missing text is stored as "", while a missing key refuses the add.
    return key != nullptr && DsMap_GetById(id) != nullptr && DsMap_AddStringById(id, key, text != nullptr ? text : "");
}
bool MapAddInt64(int32_t id, const char* key, int64_t number) {
    return key != nullptr && DsMap_GetById(id) != nullptr && DsMap_AddInt64ById(id, key, number, 1);
}
bool MapAddBool(int32_t id, const char* key, bool flag) { return DsMap_AddBoolSafe(id, key, flag); }
void MapAddValue(int32_t id, const char* key, const RValue* value) {
    // Nothing is answered, so the extension cannot tell a refused add from one that was made.
    if (key != nullptr && DsMap_GetById(id) != nullptr) DsMap_AddValueById(id, key, value);
}
// The add-list entry resolves the map id as the add built-in does, reporting
// an id that names no map; only a missing key is turned away here.
void MapAddList(int32_t mapId, const char* key, int32_t listId) {
    if (key != nullptr) DsMap_AddListById(mapId, key, listId);
}

// ---- buffers ----

bool BufferGetContent(int32_t id, void** block, int32_t* size) {
    // Held until the return, so that code taking the same mutex cannot change or delete the buffer
    // between the lookup and the end of the copy.
    MutexHold hold(Buffer_FrameMutex());
    IBuffer* buffer = Buffer_GetByIndex(id);
    // For an unknown id the outputs are left as they were, so the caller may read them only after
    // true.
    if (buffer == nullptr) return false;
    *block = nullptr;
    *size = 0;
    // An empty buffer is a success with a null block and size 0. Otherwise the caller owns a copy
    // of the used bytes, taken from the start of the buffer whatever its position is.
    if (buffer->usedSize > 0) {
        *block = MEM_ALLOC_RAW(size_t(buffer->usedSize));
        memcpy(*block, buffer->data, size_t(buffer->usedSize));
        *size = buffer->usedSize;
    }
    return true;
}

// Answers the number of bytes written, -1 when the id names no buffer, and 0 when the copy was
// refused. The source must hold size bytes.
int32_t BufferWriteContent(int32_t id, int32_t offset, const void* source, int32_t size, bool grow, bool wrap) {
    MutexHold hold(Buffer_FrameMutex());
    IBuffer* buffer = Buffer_GetByIndex(id);
    if (buffer == nullptr) return -1;
    // The copy answers the position where it stopped. Writing 8 bytes at offset 10 into a buffer
    // that ends at 14 gives end = 14, so 14 - 10 = 4 bytes were written. A wrapped copy can stop
    // before offset, where the subtraction would mislead, hence size is answered for it.
    const int32_t end =
        Buffer_CopyRegion(buffer, static_cast<const uint8_t*>(source), size, 0, size, offset, grow, wrap, false);
    if (end < 0) return 0;
    // A wrapping copy writes every byte; otherwise it may stop at the end.
    return wrap ? size : end - offset;
}

int32_t BufferPosition(const IBuffer* buffer) { return buffer != nullptr ? buffer->position : 0; }
// This is the buffer's own storage, not a copy as from BufferGetContent, so the extension must not
// free it.
void* BufferData(const IBuffer* buffer) { return buffer != nullptr ? buffer->data : nullptr; }

// ---- files ----

bool ResolveBundlePath(char* out, int32_t size, const char* name) {
    if (name == nullptr) return false;
    // A negative size counts as 0, since the cast alone would turn it into a huge one. True says
    // only that a name was given, not that the file exists.
    Path_ResolveBundle(out, size_t(size > 0 ? size : 0), name);
    return true;
}
bool ResolveSavePath(char* out, int32_t size, const char* name) {
    if (name == nullptr) return false;
    Path_ResolveSave(out, size_t(size > 0 ? size : 0), name);
    return true;
}

bool Base64Encode(const uint8_t* source, int32_t length, char* destination, int32_t size) {
    // Asks for 4 characters per started group of 3 bytes and one spare group of 4, which leaves
    // room for the terminator. For 5 bytes, (5 + 2) / 3 = 2 groups: size 12 gives 12 / 4 - 1 = 2
    // and passes, size 11 gives 1 and is refused. Nothing is written on a refusal.
    if (length < 0 || size < 0 || size / 4 - 1 < (length + 2) / 3) return false;
    Base64_Encode(source, size_t(length), destination, size_t(size));
    return true;
}

void AllowReadFolder(const char* path) {
    // Adds the folder only when no entry covers it yet, so repeated calls do not lengthen the
    // list. The last argument is 1 for a folder and 0 for a single file.
    if (path != nullptr && !AllowedPaths_CoveredByPrefix(AllowedPaths_Bundle, path))
        AllowedPaths_Add(&AllowedPaths_Bundle, path, 1);
}
void AllowReadFile(const char* path) {
    if (path != nullptr && !AllowedPaths_Match(AllowedPaths_Bundle, path)) AllowedPaths_Add(&AllowedPaths_Bundle, path, 0);
}
void AllowWriteFolder(const char* path) {
    if (path != nullptr && !AllowedPaths_CoveredByPrefix(AllowedPaths_Save, path))
        AllowedPaths_Add(&AllowedPaths_Save, path, 1);
}
void AllowWriteFile(const char* path) {
    if (path != nullptr && !AllowedPaths_Match(AllowedPaths_Save, path)) AllowedPaths_Add(&AllowedPaths_Save, path, 0);
}
bool ReadFolderAllowed(const char* path) {
    return path != nullptr && AllowedPaths_CoveredByPrefix(AllowedPaths_Bundle, path);
}
bool WritePathAllowed(const char* path) { return path != nullptr && AllowedPaths_Match(AllowedPaths_Save, path); }
void AddReadPath(const char* path, bool folder) {
    // Adds without looking for an existing entry, unlike AllowReadFolder and AllowReadFile, so the
    // same path can be listed twice.
    if (path != nullptr) AllowedPaths_Add(&AllowedPaths_Bundle, path, folder ? 1 : 0);
}
bool DirectoryExists(const char* path) {
    struct stat info;
    // stat follows symbolic links, so a link to a directory counts. Any failure, a missing
    // permission on the way included, reads as "no directory".
    return path != nullptr && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}
const char* SavePrefix() { return Save_GetPrePend().c_str(); }

// ---- structs ----

ZBObjectBase* StructOf(const RValue* v) {
    // The struct entries below go through this, so a null or non-struct value makes them answer
    // null, or 0 members, without a report.
    return v != nullptr && Value_Kind(v) == VALUE_OBJECT ? v->obj : nullptr;
}
void StructCreate(RValue* v) {
    // v must already be initialised, because what it held is released before the new struct goes
    // in.
    Value_Free(v);
    Value_MakeStruct(v);
}
RValue* StructAddBool(RValue* s, const char* name, bool flag) {
    ZBObjectBase* o = StructOf(s);
    return o != nullptr && name != nullptr ? o->AddBool(name, flag ? 1 : 0, 0) : nullptr;
}
RValue* StructAddReal(RValue* s, const char* name, double number) {
    ZBObjectBase* o = StructOf(s);
    return o != nullptr && name != nullptr ? o->AddReal(name, number, 0) : nullptr;
}
RValue* StructAddInt32(RValue* s, const char* name, int32_t number) {
    ZBObjectBase* o = StructOf(s);
    return o != nullptr && name != nullptr ? o->AddInt(name, number, 0) : nullptr;
}
RValue* StructAddValue(RValue* s, const char* name, const RValue* value) {
    ZBObjectBase* o = StructOf(s);
    return o != nullptr && name != nullptr && value != nullptr ? o->AddValue(name, value, 0) : nullptr;
}
RValue* StructAddString(RValue* s, const char* name, const char* text) {
    ZBObjectBase* o = StructOf(s);
    return o != nullptr && name != nullptr ? o->AddString(name, text != nullptr ? text : "", 0) : nullptr;
}
RValue* StructAddInt64(RValue* s, const char* name, int64_t number) {
    ZBObjectBase* o = StructOf(s);
    return o != nullptr && name != nullptr ? o->AddInt64(name, number, 0) : nullptr;
}
RValue* StructGetMember(RValue* s, const char* name) {
    ZBObjectBase* o = StructOf(s);
    return o != nullptr && name != nullptr ? o->FindVarByName(name) : nullptr;
}
// count is read as the room in names and written back as the number of names stored; the result is
// the number of members. With 5 members and room for 3, count becomes 3 and the answer is 5. A
// call with null names only counts and sets count to 0, so the caller has to set it again before
// asking for the names.
int32_t StructMemberNames(RValue* s, const char** names, int32_t* count) {
    ZBObjectBase* o = StructOf(s);
    const int32_t room = count != nullptr ? *count : 0;
    int32_t written = 0;
    int32_t members = 0;
    VarHashMap* map = o != nullptr ? o->varMap : nullptr;
    // Walks the slots of the hash table, so the names come in slot order, which need not be the
    // order the members were added in. A struct without a map has 0 members.
    for (int32_t i = 0; map != nullptr && i < map->capacity; ++i) {
        if (!map->IsUsed(i)) continue;
        if (written < room && names != nullptr) names[written++] = Variable_GetName(map->entries[i].key);
        ++members;
    }
    if (count != nullptr) *count = written;
    return members;
}

// ---- options and header ----

void ExtensionOptionValue(RValue* result, const char* extension, const char* option) {
    Extension_GetOptionValue(result, extension, option);
}

bool HeaderFlag16() { return (g_GameHeader.optionFlags & kHeaderFlag16) != 0; }

}  // namespace

const char* Extension_GetOptionText(const char* extension, const char* option) {
    RValue value;
    Value_InitUndefined(&value);
    // Null names become "", so the lookup always gets a text to compare.
    Extension_GetOptionValue(&value, extension != nullptr ? extension : "", option != nullptr ? option : "");
    const char* text = Value_Kind(&value) == VALUE_UNDEFINED ? "undefined" : Arg_GetString(&value, 0);
    // Has to come before Value_Free: text may point into value, and only the kept copy lasts
    // beyond it.
    const char* kept = Keep(text != nullptr ? text : "");
    Value_Free(&value);
    return kept;
}

double Extension_GetOptionReal(const char* extension, const char* option) {
    RValue value;
    Value_InitUndefined(&value);
    Extension_GetOptionValue(&value, extension != nullptr ? extension : "", option != nullptr ? option : "");
    // A text option has no number to answer: 0.
    const double real = Value_Kind(&value) == VALUE_REAL || Value_Kind(&value) == VALUE_BOOL ? value.real : 0;
    Value_Free(&value);
    return real;
}

const char* Extension_GetVersionText(const char* extension) {
    RValue value;
    Value_InitUndefined(&value);
    Extension_GetVersion(Extension_FindPackage(extension != nullptr ? extension : ""), &value);
    // When the version is undefined the extension receives the word "undefined", not null, just as
    // for an option's text.
    const char* kept = Keep(Value_Kind(&value) == VALUE_UNDEFINED ? "undefined" : Arg_GetString(&value, 0));
    Value_Free(&value);
    return kept;
}

// Writes 100 entries, so the table must have room for slots 0 to 99. An entry inserted or removed
// in the middle would shift all later ones and make extensions call the wrong function; a new one
// belongs at the end.
void ExtensionInterface_Fill(void* table[kRunnerInterfaceEntries]) {
    int i = 0;
    // Takes pointers to functions and to variables alike and erases their type, so no compiler
    // check ties a slot to the signature the extension expects. Changing a parameter of an entry
    // breaks its callers silently.
    auto put = [&](auto* entry) { table[i++] = reinterpret_cast<void*>(entry); };
    put(PrintDebug);            // 0
    put(PrintOutput);
    put(ShowMessage);
    put(ReportError);
    put(MemAlloc);
    put(MemRealloc);            // 5
    put(MemFree);
    put(String_Duplicate);
    put(Arg_GetBool);
    put(Arg_GetFloat);
    put(Arg_GetReal);           // 10
    put(Arg_GetInt32);
    put(Arg_GetUInt32);
    put(Arg_GetInt64);
    put(ArgPointer);
    put(Arg_GetPointerOrNumber);  // 15
    put(Arg_GetString);
    put(Value_ToBool);
    put(ValueToReal);
    put(ValueToPointer);
    put(Value_ToInt64);         // 20
    put(Value_ToInt32);
    put(Value_Hash32);
    put(ValueSetElement);
    put(ValueGetElement);
    put(ValueCopy);             // 25
    put(ValueGetKind);
    put(ValueFree);
    put(Value_AssignString);
    put(ValueSetRealArray);
    put(Script_FindIdByName);   // 30
    put(Script_Perform);
    put(FindFunctionId);
    put(HttpGet);
    put(HttpPost);
    put(HttpRequest);           // 35
    put(SpriteAsyncProcess);
    put(SpriteAsyncCleanup);
    put(SpriteCreateAsync);
    put(Timing_Time);
    put(Timing_WaitMicroseconds);  // 40
    put(MutexCreate);
    put(MutexDestroy);
    put(MutexLock);
    put(MutexUnlock);
    put(AsyncEvent_Post);       // 45
    put(AsyncEvent_PostWithBuffer);
    put(DsMap_CreateFromPairs);
    put(MapAddReal);
    put(MapAddString);
    put(MapAddInt64);           // 50
    put(BufferGetContent);
    put(BufferWriteContent);
    put(Buffer_Create);
    // This slot and the next hold the addresses of variables, not functions: the extension reads
    // them through the pointer and must not call them.
    put(&g_connectionFlag);
    put(&RequestIdCounter);     // 55
    put(DsList_CreateId);
    put(MapAddList);
    put(DsList_AddMapById);
    put(DsMap_ClearById);
    put(DsList_ClearById);      // 60
    put(File_Exists);
    put(ResolveBundlePath);
    put(File_ExistsInSave);
    put(ResolveSavePath);
    put(Base64Encode);          // 65
    put(DsList_AddInt64ById);
    put(AllowReadFolder);
    put(AllowReadFile);
    put(AllowWriteFolder);
    put(AllowWriteFile);        // 70
    put(Value_KindName);
    put(MapAddBool);
    put(MapAddValue);
    put(DsMap_DestroyById);
    put(StructCreate);          // 75
    put(StructAddBool);
    put(StructAddReal);
    put(StructAddInt32);
    put(StructAddValue);
    put(StructAddString);       // 80
    put(ReadFolderAllowed);
    put(WritePathAllowed);
    put(AddReadPath);
    put(DirectoryExists);
    put(Buffer_GetByIndex);     // 85
    put(BufferPosition);
    put(BufferData);
    put(SavePrefix);
    // Slot 89 repeats slot 78. Both have to stay, since dropping either would move the entries
    // behind it.
    put(StructAddInt32);
    put(StructAddInt64);        // 90
    put(StructGetMember);
    put(StructMemberNames);
    put(ArgStruct);
    put(ExtensionOptionValue);
    put(Extension_GetOptionText);  // 95
    put(Extension_GetOptionReal);
    put(HeaderFlag16);
    put(ArrayLength);
    put(Extension_GetVersionText);  // 99
}

// The table lives on this function's stack, so the extension must copy the entries it wants before
// its entry function returns. entry must be non-null and really take these two parameters, because
// the cast cannot check it.
void ExtensionInterface_Hand(void* entry) {
    void* table[kRunnerInterfaceEntries];
    ExtensionInterface_Fill(table);
    reinterpret_cast<void (*)(void* const*, size_t)>(entry)(table, kRunnerInterfaceBytes);
}
