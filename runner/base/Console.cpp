#include "runner/base/Console.h"

#include <stdio.h>
#include <stdlib.h>

namespace {
ConsoleSink g_sink = nullptr;
void* g_sinkUser = nullptr;
}  // namespace

void Console_SetSink(ConsoleSink sink, void* user) {
    g_sink = sink;
    g_sinkUser = user;
}

void Console_VPrintf(const char* format, va_list args) {
    if (!g_sink) {
        vfprintf(stdout, format, args);
        fflush(stdout);
        return;
    }
    char small[1024];
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof small) {
        g_sink(g_sinkUser, small);
        return;
    }
    // Long text: format again into a block of the right size (C heap, so the
    // console stays usable while the engine allocator reports a failure).
    char* big = static_cast<char*>(malloc(static_cast<size_t>(n) + 1));
    if (!big) return;
    vsnprintf(big, static_cast<size_t>(n) + 1, format, args);
    g_sink(g_sinkUser, big);
    free(big);
}

void Console_Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Console_VPrintf(format, args);
    va_end(args);
}
