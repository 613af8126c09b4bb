/*
 * Passes the variable arguments on to vprintf; a negative result means the output failed.
 */
#include "runner/base/StdOut.h"

#include <stdarg.h>
#include <stdio.h>

int StdOut_Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vprintf(format, args);
    va_end(args);
    return n;
}
