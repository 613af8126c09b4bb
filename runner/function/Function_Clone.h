// Deep copy of values (variable_clone): arrays and structs are rebuilt with
// copies of their contents down to a depth, method values are duplicated, and
// everything below the depth is shared. Within one call every array or struct
// is copied once, so cycles end and shared parts stay shared in the copy; then
// the methods inside the copy that were bound to a struct that was itself
// copied are rebound to that struct's copy.
//
// Main thread only.
#pragma once

struct RValue;
class ZBObjectBase;

// variable_clone(value, [depth]): depth 128 by default; below 1 counts as 0.
void F_VariableClone(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
