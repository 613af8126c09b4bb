// Type checks, type names and conversions: the is_ predicates, typeof,
// instanceof and is_instanceof, the conversions real, bool, int64 and ptr, the
// character built-ins chr, ansi_char and ord, and handle_parse.
//
// The predicates never report; the conversions report what the value model's
// conversions report.
//
// Main thread only.
#pragma once

#include <stdint.h>

struct RValue;
class ZBObjectBase;

// What handle_parse asks of the areas that own assets, data structures and
// run-time tables to tell whether an index is live. Each member may be null
// until its area installs it; a null member answers "no such asset", "no such
// structure", "no instance id given out" and "an empty table".
struct HandleServices {
    // Index of the first asset named name, searched over the asset kinds in
    // the asset layer's own order; -1 when none.
    int32_t (*assetFindByName)(const char* name);
    // True when the asset of kind (0 object, 1 sprite, ...) and index has a name.
    bool (*assetHasName)(int32_t kind, int32_t index);
    // True when the data structure of container kind (1 map, 2 list, 3 stack,
    // 4 queue, 5 grid, 6 priority) and index exists.
    bool (*dsExists)(int32_t containerKind, int32_t index);
    // The next instance id to be given out.
    int32_t (*nextInstanceId)();
    // Current size of the table of reference type code (dbgref, particle
    // systems and types, buffers, vertex buffers and formats, surfaces).
    int32_t (*tableSize)(uint32_t typeCode);
    // True when a time source with the id exists.
    bool (*timeSourceExists)(int32_t id);
};
extern HandleServices g_HandleServices;  // zero-initialised: nothing installed

// True when index names a live entry of reference type typeCode.
bool Handle_IsValid(uint32_t typeCode, int32_t index);

void F_IsBool(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_IsReal(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_IsNumeric(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_IsString(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_IsArray(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_IsUndefined(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_IsInt32(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_IsInt64(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_IsPtr(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_IsStruct(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_IsCallable(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_IsHandle(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_IsMethod(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_IsNan(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_IsInfinity(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_TypeOf(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_InstanceOf(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_IsInstanceOf(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_Real(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_Bool(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_Int64(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_Ptr(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_HandleParse(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_Chr(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_AnsiChar(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
void F_Ord(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);
