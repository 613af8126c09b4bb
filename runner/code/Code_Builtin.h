// Built-in routines: the signature every built-in has and the registry row.
#pragma once

#include <stdint.h>

struct RValue;
class ZBObjectBase;

// (result, self, other, argument count, arguments)
typedef void (*BuiltinRoutine)(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);

struct BuiltinEntry {
    const char* name;
    BuiltinRoutine routine;
    int32_t argumentCount;  // -1: any
};
