// What the consoles print, taken by a test program or benchmark in place of
// standard output: the sink receives every piece (null restores standard
// output).
#pragma once

#include "runner/base/Console.h"

inline void Console_SetSink(ConsoleSink sink, void* user) {
    g_ConsoleSinkUser = user;
    g_ConsoleSink = sink;
}
