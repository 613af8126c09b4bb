// Variable and struct access by name: members of structs and variables of
// instances (struct_* and their older variable_struct_* and
// variable_instance_* names), globals (variable_global_*), members by a
// precomputed id (variable_get_hash and the _from_hash forms), and statics
// (static_get, static_set).
//
// The target of a built-in is its first argument: an object value is used as
// it is; any other value is an instance target (-1 self, -2 other, -3 any
// active instance, -5 the global object, an object index, an instance id)
// standing for the first instance it names. Only the exists routines visit
// every instance the id names.
//
// Reads and exists checks resolve names without adding them; only the set
// routines and variable_get_hash add names to the name table.
//
// Main thread only.
#pragma once

struct RValue;
class ZBObjectBase;

// A built-in's result replaced by a plain value (the old one released).
void Result_SetReal(RValue* result, double d);
void Result_SetBool(RValue* result, bool b);
void Result_SetUndefined(RValue* result);

// The built-in routines of this module; the misc registration
// (runner/function/Function_Misc.h) appends their rows.
#define VARIABLE_ROUTINE(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)
VARIABLE_ROUTINE(F_VariableGlobalExists);
VARIABLE_ROUTINE(F_VariableGlobalGet);
VARIABLE_ROUTINE(F_VariableGlobalSet);
VARIABLE_ROUTINE(F_VariableGetHash);
VARIABLE_ROUTINE(F_StructExists);
VARIABLE_ROUTINE(F_StructExistsFromHash);
VARIABLE_ROUTINE(F_StructGet);
VARIABLE_ROUTINE(F_StructGetFromHash);
VARIABLE_ROUTINE(F_StructSet);
VARIABLE_ROUTINE(F_StructSetFromHash);
VARIABLE_ROUTINE(F_StructSetPre);
VARIABLE_ROUTINE(F_StructSetPost);
VARIABLE_ROUTINE(F_StructGetNames);
VARIABLE_ROUTINE(F_StructNamesCount);
VARIABLE_ROUTINE(F_StructRemove);
VARIABLE_ROUTINE(F_StructRemoveFromHash);
VARIABLE_ROUTINE(F_StructForeach);
VARIABLE_ROUTINE(F_StaticGet);
VARIABLE_ROUTINE(F_StaticSet);
#undef VARIABLE_ROUTINE

// The direct-call forms game code calls (through runner/code/Kwl.h): exactly
// struct_set and struct_remove with those values.
void Struct_SetVariable(ZBObjectBase* self, ZBObjectBase* other, RValue* target, RValue* name, RValue* value);
void Struct_RemoveVariable(ZBObjectBase* self, ZBObjectBase* other, RValue* target, RValue* name);

