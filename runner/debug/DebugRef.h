// Debug references: named places (a variable of an instance or struct, an
// element of an array, a member of a struct) that debug views read and write.
// A reference is an index into one table that only grows, so an index keeps
// denoting the same place for the whole run. Roots hold their target weakly.
// Main thread only.
#pragma once

#include <stdint.h>

class ZBObjectBase;
struct RValue;

// The element index that means "the whole variable".
constexpr int32_t kDebugRefNoIndex = static_cast<int32_t>(0x80000000u);

int32_t DebugRef_Create(const char* memberName, ZBObjectBase* target, int32_t variableId, int32_t elementIndex);
int32_t DebugRef_CreateIndexedByRef(const char* memberName, ZBObjectBase* target, int32_t variableId, int32_t indexRef);
int32_t DebugRef_CreateElement(int32_t parent, int32_t elementIndex);
int32_t DebugRef_CreateMember(int32_t parent, int32_t variableId, int32_t elementIndex);
int32_t DebugRef_CreateElementByRef(int32_t parent, int32_t indexRef);

// Reads the place into out (which must hold a valid value); false when it
// cannot be read (target gone, parent not an array or struct, bad index).
bool DebugRef_Get(int32_t ref, RValue* out);
// Writes value at the place; false when it cannot be written.
bool DebugRef_Set(int32_t ref, RValue* value);
// The reference's name; null for an index outside the table.
const char* DebugRef_Name(int32_t ref);
int32_t DebugRef_Count();
// Whether ref names a reference of the table.
bool DebugRef_Valid(int32_t ref);
