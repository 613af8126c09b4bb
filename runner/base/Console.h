// The debug console: printf-style lines from every part of the runner.
// Output goes to standard output unless a sink is installed (the command-line
// options that redirect output, and tests that capture it, install one).
#pragma once

#include <stdarg.h>

void Console_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Console_VPrintf(const char* format, va_list args);

// A sink receives each formatted piece of text. Passing null restores standard output.
typedef void (*ConsoleSink)(void* user, const char* text);
void Console_SetSink(ConsoleSink sink, void* user);
