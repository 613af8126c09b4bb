// The script table: slots of script records with a parallel array of name
// copies, the global-code list, and two lookup caches.
//
// Invariants:
// - g_slots and g_names both hold Script_Main_number entries (or are null when
//   the count is 0); an empty slot has a null script and a null name.
// - g_names[i] is an engine-allocator copy of g_slots[i]->name (or null when
//   the script has no name).
// - A cache answer (a script or "none") stays valid until the table or the
//   scripts' bindings change; every such change empties both caches.
#include "runner/code/Code_Script.h"

#include <algorithm>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string_view>
#include <unordered_map>

#include "runner/base/Console.h"
#include "runner/base/HashMap.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/PackageRead.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/VM_Exec.h"

namespace {

// Room for "kwl_Script_" + the name a name lookup is given; longer names are cut.
constexpr size_t kNameLookupBytes = 1024;
// The first size of each lookup cache.
constexpr int32_t kCacheFirstCapacity = 8;
// Script records in the "SCPT" chunk: name offset and code word.
constexpr uint32_t kScriptRecordBytes = 8;

CScript** g_slots = nullptr;
char** g_names = nullptr;
int32_t Script_Main_number = 0;

// The global-code list: code indices and, once prepared, their entries.
uint32_t* g_globalIndices = nullptr;
uint32_t g_globalCount = 0;
CCode** g_globalCode = nullptr;

bool (*g_endQuery)() = nullptr;

// Compiled routine -> script; created on first use.
PtrHashMap* g_routineCache = nullptr;

// Name -> highest slot of that name (slots with a script only). Start-up
// resolves every name the game's code uses, so the lookup is hashed; it is
// rebuilt on the next lookup after any slot or name changes.
std::unordered_map<std::string_view, int32_t> g_nameIndex;
bool g_nameIndexStale = true;

const std::unordered_map<std::string_view, int32_t>& NameIndex() {
    if (g_nameIndexStale) {
        g_nameIndex.clear();
        for (int32_t i = 0; i < Script_Main_number; ++i) {
            if (g_slots[i] != nullptr && g_names[i] != nullptr) g_nameIndex[std::string_view(g_names[i])] = i;
        }
        g_nameIndexStale = false;
    }
    return g_nameIndex;
}

int32_t HighestSlotNamed(const char* name) {
    const auto& index = NameIndex();
    auto found = index.find(std::string_view(name));
    return found == index.end() ? -1 : found->second;
}

// The compiled routine a script is bound to, or null.
void* RoutineOf(const CScript* script) {
    if (script == nullptr || script->code == nullptr || script->code->compiledRow == nullptr) return nullptr;
    return script->code->compiledRow->routine;
}

void ClearCaches() {
    g_nameIndexStale = true;
    Function_NamesChanged();
    delete g_routineCache;
    g_routineCache = nullptr;
}

char* CopyName(const char* name) {
    if (name == nullptr) return nullptr;
    size_t n = strlen(name) + 1;
    auto* copy = static_cast<char*>(Memory_Alloc(n, __FILE__, __LINE__, false));
    memcpy(copy, name, n);
    return copy;
}

// Deletes every script and name copy and frees both arrays.
void FreeSlots() {
    g_nameIndexStale = true;
    Function_NamesChanged();
    for (int32_t i = 0; i < Script_Main_number; ++i) {
        delete g_slots[i];
        Memory_Free(g_names[i], 0);
    }
    Memory_Free(g_slots, 0);
    Memory_Free(g_names, 0);
    g_slots = nullptr;
    g_names = nullptr;
    Script_Main_number = 0;
}

void FreeGlobalCode() {
    // The entries belong to the code table; only the lists are ours.
    Memory_Free(g_globalIndices, 0);
    Memory_Free(g_globalCode, 0);
    g_globalIndices = nullptr;
    g_globalCode = nullptr;
    g_globalCount = 0;
}

// Resizes both arrays to count slots; kept slots survive, new ones are empty.
bool ResizeSlots(int32_t count) {
    g_nameIndexStale = true;
    Function_NamesChanged();
    if (count == 0) {
        FreeSlots();
        return true;
    }
    size_t slotBytes = static_cast<size_t>(count) * sizeof(CScript*);
    size_t nameBytes = static_cast<size_t>(count) * sizeof(char*);
    void* slots = Memory_Realloc(g_slots, slotBytes, __FILE__, __LINE__);
    if (slots == nullptr) return false;
    g_slots = static_cast<CScript**>(slots);
    void* names = Memory_Realloc(g_names, nameBytes, __FILE__, __LINE__);
    if (names == nullptr) return false;
    g_names = static_cast<char**>(names);
    for (int32_t i = Script_Main_number; i < count; ++i) {
        g_slots[i] = nullptr;
        g_names[i] = nullptr;
    }
    Script_Main_number = count;
    return true;
}

int32_t IndexOf(int32_t idOrIndex) {
    return idOrIndex >= kFunctionIdScriptBase ? idOrIndex - kFunctionIdScriptBase : idOrIndex;
}

// Says why the chunk is refused and leaves the table empty.
bool Refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool Refuse(const char* format, ...) {
    char why[256];
    va_list args;
    va_start(args, format);
    vsnprintf(why, sizeof why, format, args);
    va_end(args);
    Console_Printf("SCPT chunk refused: %s\n", why);
    FreeSlots();
    ClearCaches();
    return false;
}

}  // namespace

bool CScript::Compile() {
    code = Code_GetByIndex(static_cast<int32_t>(static_cast<uint32_t>(codeIndexWord) & ~kCodeIndexTopBit));
    return true;
}

// ---- the table ----

void Script_Init() {
    if (g_slots != nullptr || Script_Main_number != 0) {
        OutputConsole->Output("Script_Init called with Script_Main_number %d\n", Script_Main_number);
        FreeSlots();
    }
    ClearCaches();
}

bool Script_LoadChunk(const uint8_t* body, uint32_t bodySize, const uint8_t* data, size_t size) {
    ClearCaches();
    if (bodySize < 4) return Refuse("the chunk of %u bytes has no script count", bodySize);
    uint32_t count = 0;
    memcpy(&count, body, 4);
    if (count > (bodySize - 4) / 4) {
        return Refuse("%u script offsets do not fit in a chunk of %u bytes", count, bodySize);
    }
    if (!ResizeSlots(static_cast<int32_t>(count))) return Refuse("no memory for %u scripts", count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        memcpy(&offset, body + 4 + 4 * i, 4);
        if (offset == 0) continue;
        uint32_t nameOffset = 0;
        uint32_t codeWord = 0;
        if (!DataPackage_ReadU32(data, size, offset, &nameOffset) ||
            !DataPackage_ReadU32(data, size, size_t(offset) + kScriptRecordBytes - 4, &codeWord)) {
            return Refuse("script %u: its record at offset %u lies outside the game file", i, offset);
        }
        const char* name = nullptr;
        if (nameOffset != 0) {
            name = DataPackage_TextAt(data, size, nameOffset);
            if (name == nullptr) {
                return Refuse("script %u: its name at offset %u is not a text inside the game file", i, nameOffset);
            }
        }
        auto* script = new CScript();
        script->name = name;
        script->codeIndexWord = static_cast<int32_t>(codeWord);
        delete g_slots[i];
        Memory_Free(g_names[i], 0);
        g_slots[i] = script;
        g_names[i] = CopyName(name);
        g_nameIndexStale = true;
    }
    return true;
}

bool Script_ReadChunk(const DataPackage_Chunk& chunk) {
    Script_Init();
    return Script_LoadChunk(chunk.body, chunk.bodySize, chunk.data, chunk.size);
}

void Script_SetGlobalCode(const uint32_t* codeIndices, uint32_t count) {
    FreeGlobalCode();
    if (count == 0) return;
    g_globalIndices = static_cast<uint32_t*>(Memory_Alloc(count * sizeof(uint32_t), __FILE__, __LINE__, false));
    memcpy(g_globalIndices, codeIndices, count * sizeof(uint32_t));
    g_globalCount = count;
}

bool Script_ReadGlobalChunk(const DataPackage_Chunk& chunk) {
    uint32_t count = 0;
    if (chunk.bodySize < 4) {
        Console_Printf("GLOB: the chunk of %u bytes has no entry count\n", chunk.bodySize);
        return false;
    }
    memcpy(&count, chunk.body, 4);
    if (count > (chunk.bodySize - 4) / 4) {
        Console_Printf("GLOB: %u code indices do not fit in a chunk of %u bytes\n", count, chunk.bodySize);
        return false;
    }
    std::vector<uint32_t> indices(count);
    if (count > 0) memcpy(indices.data(), chunk.body + 4, count * sizeof(uint32_t));
    Script_SetGlobalCode(indices.data(), count);
    return true;
}

void Script_SetEndQuery(bool (*endRequested)()) { g_endQuery = endRequested; }

void Script_Bind() {
    for (int32_t i = 0; i < Script_Main_number; ++i) {
        if (g_slots[i] != nullptr) g_slots[i]->Compile();
    }
    ClearCaches();
}

bool Script_Prepare() {
    // The shared prototype of every method value exists before any code runs.
    FunctionPrototype_Get();
    Script_Bind();
    Memory_Free(g_globalCode, 0);
    g_globalCode = nullptr;
    if (g_globalCount == 0) return true;
    g_globalCode = static_cast<CCode**>(Memory_Alloc(g_globalCount * sizeof(CCode*), __FILE__, __LINE__, true));
    for (uint32_t i = 0; i < g_globalCount; ++i) {
        if (g_endQuery != nullptr && g_endQuery()) break;
        CCode* entry = Code_GetByIndex(static_cast<int32_t>(g_globalIndices[i] & ~kCodeIndexTopBit));
        g_globalCode[i] = entry;
        RValue result;
        Value_InitUndefined(&result);
        CCode_RunWithArgs(g_GlobalObject, g_GlobalObject, entry, &result, 0);
        Value_Free(&result);
    }
    return true;
}

void Script_Free() {
    OutputConsole->Output("Script_Free called with %d and global %d\n", Script_Main_number, static_cast<int>(g_globalCount));
    FreeSlots();
    FreeGlobalCode();
    ClearCaches();
}

// ---- lookups ----

int32_t Script_Count() { return Script_Main_number; }

CScript* Script_Get(int32_t index) {
    if (index < 0 || index >= Script_Main_number) return nullptr;
    return g_slots[index];
}

bool Script_Exists(int32_t idOrIndex) { return Script_Get(IndexOf(idOrIndex)) != nullptr; }

const char* Script_GetName(int32_t idOrIndex) {
    int32_t index = IndexOf(idOrIndex);
    if (Script_Get(index) == nullptr || g_names[index] == nullptr) return "<undefined>";
    const char* name = g_names[index];
    if (strncmp(name, kScriptRoutinePrefix, kScriptRoutinePrefixLength) == 0) name += kScriptRoutinePrefixLength;
    return name;
}

int32_t Script_FindIndexByName(const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    return HighestSlotNamed(name);
}

int32_t Script_FindIdByName(const char* name) {
    if (name == nullptr) return -1;
    char prefixed[kNameLookupBytes];
    snprintf(prefixed, sizeof prefixed, "%s%s", kScriptRoutinePrefix, name);
    const int32_t index = std::max(HighestSlotNamed(prefixed), HighestSlotNamed(name));
    return index >= 0 ? kFunctionIdScriptBase + index : -1;
}

void Script_CollectIds(std::vector<int32_t>* ids) {
    for (int32_t i = 0; i < Script_Main_number; ++i) ids->push_back(kFunctionIdScriptBase + i);
}

CScript* Script_GetForRoutine(void* compiledRoutine) {
    if (compiledRoutine == nullptr) return nullptr;
    if (g_routineCache == nullptr) {
        // Every script's routine in one pass, the lowest slot kept where two
        // share one: start-up makes a method value of hundreds of routines,
        // and a pass over the whole table for each of them cost more than the
        // rest of the look-up. The table and its bindings change together
        // with the caches, which drop this map.
        g_routineCache = new PtrHashMap(kCacheFirstCapacity);
        for (int32_t i = 0; i < Script_Main_number; ++i) {
            void* routine = RoutineOf(g_slots[i]);
            if (routine != nullptr && g_routineCache->FindValue(routine) == nullptr) g_routineCache->Insert(routine, g_slots[i]);
        }
    }
    if (void** known = g_routineCache->FindValue(compiledRoutine)) return static_cast<CScript*>(*known);
    // Not a script's routine when the map was made: the table is asked again
    // (a code entry set on a script since then), and the answer kept.
    CScript* found = nullptr;
    for (int32_t i = 0; i < Script_Main_number && found == nullptr; ++i) {
        if (RoutineOf(g_slots[i]) == compiledRoutine) found = g_slots[i];
    }
    g_routineCache->Insert(compiledRoutine, found);
    return found;
}

// ---- running by id ----

bool Script_Perform(int32_t id, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* result, RValue* args) {
    // The argument pointers the running code reads (argument0, ...), set for
    // the call and put back on every path, exceptions included.
    struct SavedArguments {
        RValue** pointers = g_ArgumentPointers;
        int32_t count = g_ArgumentCount;
        ~SavedArguments() {
            g_ArgumentPointers = pointers;
            g_ArgumentCount = count;
        }
    } saved;
    // No values means no arguments, whatever count came with them.
    if (args == nullptr) argc = 0;
    std::vector<RValue*> pointers(static_cast<size_t>(argc > 0 ? argc : 0));
    for (int i = 0; i < argc; ++i) pointers[static_cast<size_t>(i)] = &args[i];
    g_ArgumentPointers = pointers.empty() ? nullptr : pointers.data();
    g_ArgumentCount = argc;

    if (id < kFunctionIdScriptBase) {
        if (id < 0 || id >= Builtin_Count()) return false;
        const BuiltinEntry* row = Builtin_Row(id);
        struct BuiltinScope {
            const BuiltinEntry* previous = g_CurrentBuiltin;
            StackTraceRecord record;
            BuiltinScope(const BuiltinEntry* row) {
                g_CurrentBuiltin = row;
                StackTrace_Push(&record, Builtin_GetName(row), -1);
            }
            ~BuiltinScope() {
                StackTrace_Pop(&record);
                g_CurrentBuiltin = previous;
            }
        } scope(row);
        row->routine(result, self, other, argc, args);
        return true;
    }
    CScript* script = Script_Get(id - kFunctionIdScriptBase);
    if (script != nullptr && script->code != nullptr && script->code->compiledRow == nullptr &&
        script->code->bytecode != nullptr) {
        // A script held as bytecode runs through the interpreter.
        return VM_ExecCode(script->code, self, other, result, nullptr, argc, args);
    }
    if (script == nullptr || script->code == nullptr || script->code->compiledRow == nullptr ||
        script->code->compiledRow->style != kRoutineStyleScript) {
        return false;
    }
    auto routine = reinterpret_cast<KwlRoutine>(script->code->compiledRow->routine);
    routine(self, other, result, argc, pointers.empty() ? nullptr : pointers.data());
    return true;
}

bool Script_PerformArgList(int32_t id, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* result,
                           const ScriptArgList* list) {
    return Script_Perform(id, self, other, argc, result, list != nullptr ? list->values : nullptr);
}
