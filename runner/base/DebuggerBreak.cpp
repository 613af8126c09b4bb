#include "runner/base/DebuggerBreak.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool System_DebuggerAttached() {
    // The kernel names the tracing process in the "TracerPid:" line; 0 when
    // nothing traces this one.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return false;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return tracer != 0;
}

void System_BreakIfDebuggerAttached() {
    if (System_DebuggerAttached()) raise(SIGTRAP);
}
