// The built-in variable table: the variables the runner itself provides to
// game code (x, score, argument0, current_time, ...). Each is one row {name,
// getter, setter}; a row's index is the variable's id, so built-in ids are
// below kBuiltinVarMaxRows (and always below 10000, the first id the variable
// routines treat as an ordinary name).
//
// Rows below the per-instance mark are instance variables: read and written
// through an instance (object kind 1); on any other object their ids are
// ordinary member slots. Rows from the mark on are process-wide.
//
// Main thread only; nothing here takes a lock.
#pragma once

#include <stdint.h>

struct RValue;
class ZBObjectBase;

// ---- the table ----

// Getter: writes the variable's current value into value (which arrives unset).
// Setter: takes value. Both answer false only after reporting an error.
typedef bool (*BuiltinVarRoutine)(ZBObjectBase* inst, int32_t arrayIndex, RValue* value);

struct BuiltinVarEntry {
    char* name;                // own copy (engine allocator)
    BuiltinVarRoutine getter;  // never null in a registered row
    BuiltinVarRoutine setter;  // null: read-only
    bool canSet;               // setter != null
};

constexpr int32_t kBuiltinVarMaxRows = 500;
// Every id below this is a built-in variable id, whether a row exists or not.
constexpr int32_t kBuiltinVarIdLimit = 10000;

extern BuiltinVarEntry g_BuiltinVars[kBuiltinVarMaxRows];
extern int32_t g_BuiltinVarCount;         // rows registered
extern int32_t g_BuiltinVarInstanceMark;  // rows below it are per-instance

// Builds the table and its name map with every row in registration order; run
// once by the pre-load initialisation. Running it again starts the table anew.
void BuiltinVar_InitTable();
// Empties the table (rows and names freed) and starts a new name map.
void BuiltinVar_ClearTable();
// Appends a row. Past kBuiltinVarMaxRows rows nothing is added and
// "INTERNAL ERROR: Adding too many variables" is shown (BuiltinVar_SetNotice).
// name is copied for the row; the name map keys on the caller's text, which
// must therefore live for the whole run (a literal).
void BuiltinVar_Register(const char* name, BuiltinVarRoutine getter, BuiltinVarRoutine setter);
// Where a full table's "INTERNAL ERROR: Adding too many variables" is shown:
// start-up installs the message box with the game's title; null (this
// layer's own tests, tools) prints it on the debug console.
typedef void (*BuiltinVarNoticeFn)(const char* text);
void BuiltinVar_SetNotice(BuiltinVarNoticeFn notice);
// Ends the per-instance rows: the mark becomes the current row count.
void BuiltinVar_MarkInstanceRows();

// Global rows whose state lives above this layer (the room, the views, input,
// the frame counters, folders, ...) keep their place in the table's order: the
// table registers them by name, and the layer that owns the state hands in
// their routines here. A row provided before BuiltinVar_InitTable gets them
// when the table is built; one provided afterwards is changed in place, so its
// id never moves. Provided routines are kept for later rebuilds of the table.
// Until a row is provided it reads as undefined and refuses writes; a null
// getter withdraws a row's routines the same way. name must live for the
// whole run (a literal).
void BuiltinVar_Provide(const char* name, BuiltinVarRoutine getter, BuiltinVarRoutine setter);

// Whether `show_score` was ever assigned (its setter sets the mark); kept by
// the saved-game header.
bool BuiltinVar_ShowScoreAssigned();
void BuiltinVar_SetShowScoreAssigned(bool assigned);

// The id of a built-in variable name, or -1.
int32_t Variable_FindIdByName(const char* name);
// The row's name, or "<unknown built-in variable>" outside the table.
const char* BuiltinVar_GetName(int32_t id);

// out's old contents are released and it becomes unset, then the row's getter
// fills it. False for ids outside the
// table (nothing read) and when the getter failed.
bool BuiltinVar_Get(ZBObjectBase* self, int32_t id, int32_t arrayIndex, RValue* out);
// The row's setter, without looking at the per-instance mark; false for ids
// outside the table, and for a read-only row after reporting
// "unable to set built in variable %s\n" with its name.
bool BuiltinVar_Set(ZBObjectBase* inst, int32_t id, int32_t arrayIndex, RValue* value);
