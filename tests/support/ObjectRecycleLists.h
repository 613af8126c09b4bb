// The head of the recycling list of an object kind, for the tests that look
// at what the collector and the runner's end leave for reuse.
#pragma once
#include "runner/code/Code_Object.h"

inline ZBObjectBase* ObjectRecycle_Head(int32_t kind) {
    return kind >= 0 && kind < kObjectKindCount ? g_ObjectFreeLists[kind] : nullptr;
}
