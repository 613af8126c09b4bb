// The built-in routine registry: one process-wide table of rows {name, routine,
// argument count}. A row's index is the built-in's id; rows are never removed
// or reordered while the program runs, so an id handed out stays valid.
//
// Function ids share one space:
//   0 .. Builtin_Count() - 1   a built-in (registry row)
//   100000 + i                 script i
//   500000 + i                 extension function i
//   -1                         a name that is not known
#pragma once

#include <stddef.h>

#include <stdint.h>

#include "runner/code/Code_Builtin.h"

// First id of each id range that is not a registry row.
constexpr int32_t kFunctionIdScriptBase = 100000;
constexpr int32_t kFunctionIdExtensionBase = 500000;

// The running built-in's row, or null when none runs.
extern const BuiltinEntry* g_CurrentBuiltin;

// The row's name, or "Unknown Function" for no row.
const char* Builtin_GetName(const BuiltinEntry* row);

// Appends one row; its id is the row count before the call. The registry keeps
// the name pointer as given: it must live for the whole run (a literal).
void Builtin_Register(const char* name, BuiltinRoutine routine, int32_t argumentCount);

// One row of a registration table, and the rows of a table appended in order.
struct BuiltinRowSpec {
    const char* name;
    BuiltinRoutine routine;
    int32_t count;  // -1: any argument count
};
void Builtin_RegisterRows(const BuiltinRowSpec* rows, size_t count);
template <size_t N>
void Builtin_RegisterRows(const BuiltinRowSpec (&rows)[N]) {
    Builtin_RegisterRows(rows, N);
}

// Runs `registration` with the rows it registers held back, then appends the
// rows named in `order` in that order, and after them the rest in the order
// they were registered. For built-in groups whose rows several modules
// register but whose registry order is fixed.
void Builtin_RegisterInOrder(void (*registration)(), const char* const* order, size_t count);

// Resolves a function name to its id: scripts first, then extension functions,
// then registry rows from row 0 upward (exact, case-sensitive). A script thus
// shadows a built-in of the same name, and of two rows with one name the lower
// wins. False with *outId = -1 for a null, empty or unknown name.
bool Function_FindIdByName(const char* name, int32_t* outId);

// Changes whenever a table Function_FindIdByName reads may have changed (the
// registry, the scripts, the extension functions), so that a caller may keep
// what a name resolved to while it stays the same.
uint64_t Function_NamesVersion();
// Called by the owners of those tables when they change.
void Function_NamesChanged();

// Copies the three fields of row `id`; an id outside the table leaves the
// outputs as they were. Any output may be null.
void Builtin_GetEntry(int32_t id, const char** name, BuiltinRoutine* routine, int32_t* argumentCount);

// Replaces the routine of the first row named `name`; the row keeps its id and
// argument count. An unknown name changes nothing.
void Builtin_Rebind(const char* name, BuiltinRoutine routine);

// Frees the row array; the registry is empty afterwards (shutdown).
void Builtin_FreeRegistry();

// Number of rows.
int32_t Builtin_Count();

// Id of the first row named `name` (exact, byte-wise), or -1.
int32_t Builtin_FindByName(const char* name);

// Row `id`, read directly WITHOUT a range check: callers pass only ids of
// existing rows, resolved and checked at start-up (a name that does not
// resolve must stop start-up, never reach a call as id -1).
const BuiltinEntry* Builtin_Row(int32_t id);

// Extension functions: the extension layer installs its lookup by name (index
// or -1); none is installed until it loads.
typedef int32_t (*ExtensionFindByNameFn)(const char* name);
void Function_SetExtensionLookup(ExtensionFindByNameFn lookup);
