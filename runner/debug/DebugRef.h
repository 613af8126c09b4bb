// Debug references: named storage places of the running game (a variable of
// an instance or struct, an element of an array held there, a member of a
// struct held in another place). Debug-view controls hold references and
// evaluate them every time they draw, so they always show the current value
// and write edits straight back.
//
// To game code a reference is a reference value of type "dbgref" holding its
// index in the table. References are never removed: an index denotes the same
// reference for the whole run. Targets are held weakly.
//
// Main thread only.
#pragma once

#include <stdint.h>

struct RValue;
class ZBObjectBase;

// Element index meaning "the whole variable".
constexpr int32_t kDebugRefNoIndex = int32_t(0x80000000u);

// Each constructor gives the index of the new reference. Indices passed in
// must denote existing references; targets must be live.
int32_t DebugRef_Create(const char* memberName, ZBObjectBase* target, int32_t memberId, int32_t elementIndex);
int32_t DebugRef_CreateIndexedByRef(const char* memberName, ZBObjectBase* target, int32_t memberId,
                                    int32_t indexRef);
int32_t DebugRef_CreateElement(int32_t parent, int32_t elementIndex);
int32_t DebugRef_CreateMember(int32_t parent, int32_t memberId, int32_t elementIndex);
int32_t DebugRef_CreateElementByRef(int32_t parent, int32_t indexRef);

int32_t DebugRef_Count();
bool DebugRef_Valid(int32_t index);
// The reference's name: the default label of its controls and its key in
// copied sections.
const char* DebugRef_Name(int32_t index);
// out (initialised by the caller) takes the place's value; false when the
// place cannot be read (its target is gone, a parent is no array, ...).
bool DebugRef_Get(int32_t index, RValue* out);
// false when the place cannot be written.
bool DebugRef_Set(int32_t index, RValue* value);
