// Variables by id: the name tables that turn variable names into ids, and the
// routines through which compiled code reads and writes a variable on a target
// that is not simply self (another instance, every instance of an object, an
// instance id, the global object or a struct).
//
// Variable ids (signed 32-bit):
//   0 .. 9999      built-in variables: row id of the built-in variable table
//                  (Variable_BuiltIn.h). They exist on instances only, below
//                  the table's per-instance mark; on other objects such an id
//                  is an ordinary member slot.
//   100000 + k     the name at position k of the variable-name table. Instance
//                  variables, struct members and globals share this space, so
//                  one name has one id everywhere.
//
// Targets, as a value or a 32-bit integer: -1 self, -2 other, -3 all
// instances, -4 noone, -5 the global object, 0 .. 99999 an object index (its
// instances and those of its descendants), 100000 and up an instance id; or an
// object value (an instance or a struct), used directly.
//
// Instances are reached through g_Instances (Code_Instances.h). A live
// instance is neither destroyed, deactivated nor destroy-pending; "not
// destroyed" leaves deactivated ones in.
//
// Failures are reported through Error_ReportRuntime, which raises them as
// script exceptions once the game runs. While reports return (suppressed, or
// before the game file is loaded) a failed read answers false and a failed
// write writes nothing.
//
// Main thread only: the tables have no lock.
#pragma once

#include <stdint.h>

struct RValue;
class ZBObjectBase;

constexpr int32_t kFirstScriptVariableId = 100000;

// Targets with a meaning of their own.
constexpr int32_t kTargetSelf = -1;
constexpr int32_t kTargetOther = -2;
constexpr int32_t kTargetAll = -3;
constexpr int32_t kTargetNoone = -4;
constexpr int32_t kTargetGlobal = -5;
// Target values from here up are instance ids; below it, object indexes.
constexpr int32_t kFirstInstanceId = 100000;

// ---- names ----

// Empties the name tables and sizes the global-name table for globalCount
// names and the variable-name table for nameCount names (counts below 1 take
// a default); starts a new variable-name map. Run once before loading the
// compiled code's variables, and again on a game change.
void Variable_InitTables(int32_t globalCount, int32_t nameCount);
// Frees the name tables (shutdown); the tables are empty afterwards.
void Variable_FreeTables();

// The loader's id for a name: its position in the global-name table, else its
// map id, else its built-in id, else a new id 100000 + the table's count.
int32_t Variable_FindOrAdd(const char* name);
// The loader's step for one global of the compiled code: its id through
// Variable_FindOrAdd, then the name is appended to the global-name table (its
// position there is its slot in the global object).
int32_t Variable_AddGlobal(const char* name);
// The older fix-up (code formats below 15): built-in id, else the position of
// the name in the legacy table + 100000, adding it when missing (to both
// tables and the name map, like Variable_GetMemberId).
int32_t Variable_FindOrAddLegacy(const char* name);
// The code format the data package declares; Variable_GetName reads the
// legacy table below version 15. Starts at 15.
void Variable_SetCodeFormat(int32_t version);

// The member id of a name, adding the name when it has none (struct members
// met at run time). The object is not looked at.
int32_t Variable_GetMemberId(ZBObjectBase* object, const char* name);
// The map id, else the built-in id, else -1; never adds.
int32_t Variable_FindMemberId(ZBObjectBase* object, const char* name);
// The map id only; -1 when the name has none.
int32_t Variable_FindNameId(const char* name);
// The built-in variable id of a name, or -1 (the built-in table's name map,
// Variable_BuiltIn.h).
int32_t Variable_FindIdByName(const char* name);
// The built-in id, else for kinds 0, 1, 2 and 4 the map id; -1 otherwise.
int32_t Variable_FindIdOfKind(const char* name, int32_t kind);
// Below 100000 the built-in variable's name; from 100000 the name of the id,
// or "<unknown variable>" for an id no name has.
const char* Variable_GetName(int32_t id);
// Entries of the variable-name table (position k names id 100000 + k), and
// the name at a position (null outside the table or for an unnamed position).
int32_t Variable_NameCount();
const char* Variable_NameAt(int32_t position);
// The name of global slot i, or null.
const char* Variable_GetGlobalName(int32_t slot);
// The first global slot named `name`, or -1.
int32_t Variable_FindGlobalSlot(const char* name);

// ---- read-failure state ----

// Set by the target reads when no instance or object was found; cleared at
// the start of each. The index-out-of-range state is Code_Array's.
extern bool g_InstanceNotFound;

// The detail text of a failed variable write, which the interpreter's store
// error carries: "No error", as no write here records a reason of its own.
const char* Variable_SetFailDetail();

// ---- reads (arrayIndex: an element index, or kIndexWholeValue) ----
// result must hold a valid value; its old contents are released when a value
// is written into it. writeMode hands out the element slot for a following
// write (Array_GetElement); grow lets the array grow.

// Reads id of object: built-in getters on instances, own variables, then the
// prototype chain (read mode). In write mode a missing variable is created on
// the object itself as an empty array. False when nothing was read.
bool Variable_GetFromObject(ZBObjectBase* object, int32_t id, int32_t arrayIndex, RValue* result, bool writeMode,
                            bool grow);
// Reads on -3 (first live instance of the room), an object index, or an
// instance id (not destroyed). False with g_InstanceNotFound set when no
// instance was found.
bool Variable_ReadOnTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* result, bool writeMode, bool grow);
// Reads the first live instance of object k (descendants included), else the
// first live one of k on the pending object-change list, then on the pending
// activation list. False with g_InstanceNotFound set when there is none.
bool Variable_ReadOnObjectIndex(int32_t objectIndex, int32_t id, int32_t arrayIndex, RValue* result, bool writeMode,
                                bool grow);

// Global variables by slot of the global object's dense slot array. False
// when the global object has no such slot. An unset global named like a
// built-in routine reads as a method calling that routine.
bool GlobalVar_Get(int32_t slot, int32_t arrayIndex, RValue* result, bool writeMode, bool grow);
// Writes a global slot; a slot written for the first time gets the property
// flags 7 (enumerable, configurable, writable).
void GlobalVar_Set(int32_t slot, int32_t arrayIndex, RValue* value);

// The object name of what target denotes, for messages: an instance's object
// name, "accessor", "function", or a struct's class name ("struct" for
// anonymous ones, constructors without their "kwl_Script_" prefix);
// "<unknown_object>" with g_InstanceNotFound set when there is none.
const char* Target_GetObjectName(const RValue* target, ZBObjectBase* self, ZBObjectBase* other);

// ---- reads on targets, with reports ----

// The read of game code on an integer target (the game-code layer reads
// object values itself and turns self and other into their objects first):
// - an instance id: the instance when it is not destroyed; no such instance,
//   or a destroyed one, reads nothing and gives true;
// - an object index: Variable_GetOnObjectIndex;
// - -5 (global): the global object; -4 (noone): result undefined, true;
// - -3 (all): the first live instance of the room; no room: false, no report;
// - any other negative value fails.
// A failed read reports "Variable Index [..] out of range [..] - ..." when an
// index was out of range, else "Unable to find any instance for object index
// '%d' name '%s'" when no instance was found, else "Variable Get %d (%d, %d)"
// (a target of -1 named by the instance id of the running interpreter
// frame's self, when one runs), and gives false (when the report returns).
bool Variable_GetOnIndex(int32_t target, int32_t id, int32_t arrayIndex, RValue* result, bool writeMode, bool grow);
// The read of game code through a target value (a struct or instance held
// in a value, an instance id, an object index, -3, -4, -5):
// - an object value: Variable_GetFromObject; a failed read reports "Variable
//   Index [..] out of range [..] - ..." (with the instance's object index, -1
//   for a struct) when an index was out of range, else "Unable to find any
//   instance for object index '%d' name '%s'" when no instance was found,
//   else "Unable to get variable %s from object %p\n", and gives false;
// - any other value: its 32-bit integer (Value_ToInt32) read as
//   Variable_GetOnIndex reads it.
bool Variable_GetById(const RValue* target, int32_t id, int32_t arrayIndex, RValue* result, bool writeMode, bool grow);
// The read of game code on a target given as a value together with self and
// other (a reference to an instance or an object, an instance id, self -1,
// other -2): an object value is read with Variable_GetFromObject and no
// report; a number, int32, int64, bool or reference is taken as its 32-bit
// integer, -1 and -2 as the instance id of self and other (a struct there,
// which has no id, is read directly), and read with
// Variable_GetOnIndexOrReport. Other kinds read nothing. True when read.
bool Variable_GetOnTarget(const RValue* target, int32_t id, int32_t arrayIndex, RValue* result, ZBObjectBase* self,
                          ZBObjectBase* other);
// Reads on an integer target through Variable_ReadOnTarget; a failed read,
// an instance or object with nothing to read included, reports as
// Variable_GetOnIndex does. True when read.
bool Variable_GetOnIndexOrReport(int32_t target, int32_t id, int32_t arrayIndex, RValue* result);
// Reads the first live instance of object k as Variable_ReadOnObjectIndex
// does; when there is none the result is left untouched and the answer is
// true.
bool Variable_GetOnObjectIndex(int32_t objectIndex, int32_t id, int32_t arrayIndex, RValue* result, bool writeMode,
                               bool grow);

// ---- writes ----

// Asked first by ZBObjectBase::SetVariable: true when the write must not
// happen, after the refusal has been reported. The rollback layer installs it
// to guard its managed instances; null lets every write through.
typedef bool (*VariableWriteGuard)(ZBObjectBase* object, int32_t id, const RValue* value);
extern VariableWriteGuard g_VariableWriteGuard;

// Writes every live instance the target names (-3, an object index with its
// descendants and its instances pending an object change, an instance id
// that is not destroyed). True unless the target is another negative value.
bool Variable_SetOnIndex(int32_t target, int32_t id, int32_t arrayIndex, RValue* value);
// Writes on a target value, as compiled code writes another instance's
// variable: an object through ZBObjectBase::SetVariable, any other value as
// an integer target (Variable_SetOnIndex). A target with no instance writes
// nothing and reports nothing.
void Variable_SetOnTarget(RValue* target, int32_t id, int32_t arrayIndex, RValue* value);

// ---- instances ----

// The first live instance of object k (an instance pending activation, then
// one pending an object change, taking precedence), else the instance with id
// k (no liveness test); null and a report when there is none.
ZBObjectBase* Instance_FindForObject(int64_t objectOrId);
