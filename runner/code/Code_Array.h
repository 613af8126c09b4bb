// Script arrays: the array record shared by array values, and the switches that
// govern copy-on-write.
#pragma once

#include <stdint.h>

#include "runner/code/Code_Object.h"

struct RValue;
class GCArrayThing;

struct ArrayData {
    GCArrayThing* holder;  // the managed object that makes the array collectable
    RValue* elements;      // length values, or null when empty
    ZBObjectBase* owner;   // owner under which it was made or last copied; null: not stamped
    int32_t refCount;      // values sharing the record (kept only with copy-on-write on)
    uint32_t flags;        // bit 0 immutable
    int32_t length;
};

// Holder of an array record (object kind 5).
class GCArrayThing : public ZBObjectBase {
public:
    GCArrayThing() : ZBObjectBase(0, 0xFFFFFF) { kind = OBJECT_KIND_ARRAY_HOLDER; }
    ArrayData* data = nullptr;
};

// On when the data package's option flags ask for array copy-on-write.
extern bool g_ArrayCopyOnWrite;
// The current array owner: every compiled routine sets it to its self while it runs.
extern ZBObjectBase* g_ArrayOwner;
