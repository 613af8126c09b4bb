// The built-in routine registry: the row of the built-in now running, whose
// name argument readers put in their messages.
#pragma once

struct BuiltinEntry;

// The running built-in's row, or null when none runs.
extern const BuiltinEntry* g_CurrentBuiltin;

// The row's name, or "Unknown Function" for no row.
const char* Builtin_GetName(const BuiltinEntry* row);
