// Property accessors: a member whose value is a property accessor object
// (object kind 4, class "Property") is read through its getter and written
// through its setter; every other slot is copied as a plain value.
#pragma once

#include <stdint.h>

#include "runner/code/Code_Builtin.h"

struct RValue;
class ZBObjectBase;

// The whole-value index: the access is of the value itself, not an element.
constexpr int64_t kIndexWholeValue = static_cast<int32_t>(0x80000000u);

ZBObjectBase* Accessor_Create(void* target, BuiltinRoutine getter, BuiltinRoutine setter);
void Accessor_GetValue(RValue* result, RValue* slot, ZBObjectBase* self, int64_t index);
void Accessor_SetValue(RValue* slot, RValue* source, ZBObjectBase* self, int64_t index);
