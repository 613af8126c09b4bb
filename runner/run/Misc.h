// State behind the misc built-ins that other parts of the runner read.
#pragma once

#include <stdint.h>

struct RValue;
class ZBObjectBase;

// The shared do-nothing built-in: sets the result to 0. Rows of several areas
// are bound to it.
void Misc_StubZero(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args);

// Release mode: the unchecked variants of the grid and vertex built-ins.
extern bool g_ReleaseMode;
