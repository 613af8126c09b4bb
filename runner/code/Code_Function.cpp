#include "runner/code/Code_Function.h"

#include "runner/code/Code_Builtin.h"

const BuiltinEntry* g_CurrentBuiltin = nullptr;

const char* Builtin_GetName(const BuiltinEntry* row) {
    return row != nullptr && row->name != nullptr ? row->name : "Unknown Function";
}
