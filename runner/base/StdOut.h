// Formatted text to the process's standard output, apart from the debug
// console and its sinks: for the crash handler, fatal start-up errors and the
// shutdown messages. Answers what the standard formatted print answers.
#pragma once

int StdOut_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
