// Stopping in a debugger that is attached to the process, for reports that a
// developer wants to look at where they happen (a desynchronised rollback
// frame). Without a debugger nothing happens and the program goes on.
#pragma once

// True while another process traces this one.
bool System_DebuggerAttached();

// Raises SIGTRAP when a debugger is attached, so that it stops here.
void System_BreakIfDebuggerAttached();
