// The built-in routine registry.
//
// Invariants:
// - 0 <= g_rowCount <= g_rowCapacity; rows 0 .. g_rowCount - 1 are filled;
// - rows are only appended: an id, once handed out, names the same row (name
//   and argument count) until Builtin_FreeRegistry; only the routine may change,
//   through Builtin_Rebind.
#include "runner/code/Code_Function.h"

#include <string.h>

#include <string_view>
#include <vector>
#include <unordered_map>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Script.h"

namespace {

// Rows added per growth: the registry ends up near 2,800 rows, so a few
// reallocations cover a whole start-up.
constexpr int32_t kRegistryGrowth = 500;

BuiltinEntry* g_rows = nullptr;
int32_t g_rowCount = 0;
int32_t g_rowCapacity = 0;

ExtensionFindByNameFn g_extensionLookup = nullptr;

uint64_t g_namesVersion = 1;

// Name -> first row of that name. Start-up resolves every name the game's
// code uses against some 2,800 rows, so the lookup is hashed; the row names
// are the registrants' own texts, which outlive the registry.
std::unordered_map<std::string_view, int32_t>& RowIndex() {
    static std::unordered_map<std::string_view, int32_t> index;
    return index;
}

// First row named `name` (exact, byte-wise), or -1.
int32_t FindRow(const char* name) {
    const auto& index = RowIndex();
    auto found = index.find(std::string_view(name));
    return found == index.end() ? -1 : found->second;
}

}  // namespace

const BuiltinEntry* g_CurrentBuiltin = nullptr;

const char* Builtin_GetName(const BuiltinEntry* row) {
    return row != nullptr && row->name != nullptr ? row->name : "Unknown Function";
}

namespace {
// While set, registered rows are held here instead of entering the registry.
std::vector<BuiltinRowSpec>* g_heldRows = nullptr;
}  // namespace

void Builtin_Register(const char* name, BuiltinRoutine routine, int32_t argumentCount) {
    if (g_heldRows != nullptr) {
        g_heldRows->push_back({name, routine, argumentCount});
        return;
    }
    if (g_rowCount >= g_rowCapacity) {
        int32_t capacity = g_rowCapacity + kRegistryGrowth;
        void* grown = Memory_Realloc(g_rows, static_cast<size_t>(capacity) * sizeof(BuiltinEntry), "Code_Function",
                                     __LINE__);
        if (grown == nullptr) {
            // The allocator has reported the failure; the row is not entered.
            Console_Printf("Builtin_Register: no memory for the row of %s\n", name != nullptr ? name : "<null>");
            return;
        }
        g_rows = static_cast<BuiltinEntry*>(grown);
        g_rowCapacity = capacity;
    }
    BuiltinEntry& row = g_rows[g_rowCount++];
    ++g_namesVersion;
    row.name = name != nullptr ? name : "";
    row.routine = routine;
    row.argumentCount = argumentCount;
    RowIndex().emplace(std::string_view(row.name), g_rowCount - 1);  // a later row of the same name keeps the first
}

void Builtin_RegisterRows(const BuiltinRowSpec* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) Builtin_Register(rows[i].name, rows[i].routine, rows[i].count);
}

void Builtin_RegisterInOrder(void (*registration)(), const char* const* order, size_t count) {
    std::vector<BuiltinRowSpec> held;
    std::vector<BuiltinRowSpec>* outer = g_heldRows;
    g_heldRows = &held;
    registration();
    g_heldRows = outer;
    std::vector<bool> placed(held.size(), false);
    for (size_t i = 0; i < count; ++i) {
        for (size_t r = 0; r < held.size(); ++r) {
            if (placed[r] || strcmp(held[r].name, order[i]) != 0) continue;
            Builtin_Register(held[r].name, held[r].routine, held[r].count);
            placed[r] = true;
            break;
        }
    }
    for (size_t r = 0; r < held.size(); ++r) {
        if (!placed[r]) Builtin_Register(held[r].name, held[r].routine, held[r].count);
    }
}

bool Function_FindIdByName(const char* name, int32_t* outId) {
    int32_t id = -1;
    if (name != nullptr && name[0] != '\0') {
        int32_t index = Script_FindIndexByName(name);
        if (index >= 0) {
            id = kFunctionIdScriptBase + index;
        } else if (g_extensionLookup != nullptr && (index = g_extensionLookup(name)) >= 0) {
            id = kFunctionIdExtensionBase + index;
        } else {
            id = FindRow(name);
        }
    }
    if (outId != nullptr) *outId = id;
    return id >= 0;
}

void Builtin_GetEntry(int32_t id, const char** name, BuiltinRoutine* routine, int32_t* argumentCount) {
    if (id < 0 || id >= g_rowCount) return;
    const BuiltinEntry& row = g_rows[id];
    if (name != nullptr) *name = row.name;
    if (routine != nullptr) *routine = row.routine;
    if (argumentCount != nullptr) *argumentCount = row.argumentCount;
}

void Builtin_Rebind(const char* name, BuiltinRoutine routine) {
    if (name == nullptr) return;
    int32_t id = FindRow(name);
    if (id >= 0) g_rows[id].routine = routine;
}

void Builtin_FreeRegistry() {
    Memory_Free(g_rows, 0);
    g_rows = nullptr;
    g_rowCount = 0;
    g_rowCapacity = 0;
    RowIndex().clear();
    ++g_namesVersion;
    g_CurrentBuiltin = nullptr;
}

int32_t Builtin_Count() { return g_rowCount; }

int32_t Builtin_FindByName(const char* name) { return name != nullptr ? FindRow(name) : -1; }

const BuiltinEntry* Builtin_Row(int32_t id) { return &g_rows[id]; }

void Function_SetExtensionLookup(ExtensionFindByNameFn lookup) {
    g_extensionLookup = lookup;
    ++g_namesVersion;
}

uint64_t Function_NamesVersion() { return g_namesVersion; }
void Function_NamesChanged() { ++g_namesVersion; }
