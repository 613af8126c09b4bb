// The misc group of built-ins: event dispatch and alarms, debug output, dates,
// game speed and collector control, GIF capture, DLL and extension access,
// the variable and struct access rows, the window handles and the clipboard.
//
// The routines live with their families (Event_Builtins, Function_Variable,
// Function_Debug, Function_Date, Gif, Function_Extension, the window layer);
// this module fixes the order of their registry rows.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include "runner/code/Code_Builtin.h"

// One row of the misc group.
struct MiscRow {
    const char* name;
    BuiltinRoutine routine;
    int32_t argumentCount;  // -1: any
    bool external;          // left out when the game header's flag 0x1000 is set
};

// Runs the flex-panel registration, then appends the rows through
// Builtin_Register, leaving out the external_* rows when bit 0x1000 of the
// game header's option flags is set or the command line has "-steam" (read at
// the call,
// so the game header must have been read first).
void MiscFunctions_RegisterBuiltins();
