// The ds_* built-in routines that other parts of the data-structure module
// call directly, and the helpers the built-in files share.
#pragma once

#include <stdint.h>

#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Value.h"

#define DS_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)

DS_BUILTIN(F_DsListCreate);
DS_BUILTIN(F_DsListDestroy);
DS_BUILTIN(F_DsListMarkAsMap);
DS_BUILTIN(F_DsMapDestroy);
DS_BUILTIN(F_DsMapAddList);

// result (undefined) := a copy of v by the value-copy rule with the top byte of
// the kind word cleared, so no nesting mark reaches game code.
void Ds_ReturnCopy(RValue* result, const RValue* v);
void Ds_ReturnNumber(RValue* result, double d);
void Ds_ReturnBool(RValue* result, bool b);
// result := a new string holding the engine-allocator text, which is freed.
void Ds_ReturnText(RValue* result, char* text);

// Registration of each family, in the order of DataStructures_RegisterBuiltins.
void DsList_RegisterBuiltins();
void DsMap_RegisterBuiltins();
void DsGrid_RegisterBuiltins();
void DsQueue_RegisterBuiltins();
void DsStack_RegisterBuiltins();
void DsPriority_RegisterBuiltins();
