// The runtime error reporter. Every runtime error goes through
// Error_ReportRuntime:
// - while reports are suppressed (g_ErrorSuppressed) it only sets
//   g_ErrorPending and returns;
// - otherwise the text (at most 1024 characters) becomes the last error, and a
//   report handler installed by a test sees it;
// - once errors throw (g_ErrorsThrow, set by start-up when the game file is
//   loaded) the error struct is built and thrown as a ZBKWLException, so the
//   call does not return; before that the text is shown and the reporter
//   returns.
#include "runner/code/Code_Error.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Thread.h"
#include "runner/code/Code_Exception.h"

namespace {
ErrorReportHandler g_handler = nullptr;

// A failed allocation is a runtime error of the game. Only the main thread
// runs game code and can take a script exception: on the collector, job or
// audio threads the text is printed and the allocation gives null. A failure
// while the report itself is being raised (its error struct could not be
// made either) is printed too, so that the reporter does not recurse.
thread_local bool t_reportingAllocation = false;
void ReportAllocationFailure(const char* text) {
    if (!Thread_IsMainThread() || t_reportingAllocation) {
        Console_Printf("%s", text);
        return;
    }
    struct Reporting {
        Reporting() { t_reportingAllocation = true; }
        ~Reporting() { t_reportingAllocation = false; }
    } reporting;
    Error_ReportText(text);
}
[[maybe_unused]] const bool g_allocationFailuresReported = (Memory_SetFailureReporter(ReportAllocationFailure), true);

ErrorShowHandler g_showHandler = nullptr;
char g_lastText[1024];
int g_reportCount = 0;
}  // namespace

void Error_SetReportHandler(ErrorReportHandler handler) { g_handler = handler; }
void Error_SetShowHandler(ErrorShowHandler handler) { g_showHandler = handler; }
const char* Error_LastText() { return g_lastText; }
int Error_ReportCount() { return g_reportCount; }
void Error_ClearLast() { g_lastText[0] = '\0'; }

void Error_ReportText(const char* text) {
    if (g_ErrorSuppressed) {
        g_ErrorPending = true;
        return;
    }
    snprintf(g_lastText, sizeof g_lastText, "%s", text);
    ++g_reportCount;
    if (g_handler != nullptr) g_handler(g_lastText);
    if (g_ErrorsThrow) Exception_ThrowRuntimeError(g_lastText);
    if (g_handler == nullptr) Console_Printf("ERROR!!! :: %s\n", g_lastText);
}

void Error_ReportRuntime(const char* format, ...) {
    if (g_ErrorSuppressed) {
        g_ErrorPending = true;
        return;
    }
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Error_ReportText(text);
}

void Error_ShowFatal(const char* text) {
    snprintf(g_lastText, sizeof g_lastText, "%s", text);
    ++g_reportCount;
    if (g_showHandler != nullptr) {
        g_showHandler(text);
        return;
    }
    if (!g_ErrorSuppressed) Console_Printf("ERROR!!! :: %s\n", text);
}
