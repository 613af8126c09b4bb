#include "runner/code/Code_Error.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "runner/base/Console.h"

namespace {
ErrorReportHandler g_handler = nullptr;
char g_lastText[1024];
int g_reportCount = 0;
}  // namespace

void Error_SetReportHandler(ErrorReportHandler handler) { g_handler = handler; }
const char* Error_LastText() { return g_lastText; }
int Error_ReportCount() { return g_reportCount; }
void Error_ClearLast() { g_lastText[0] = '\0'; }

void Error_ReportText(const char* text) {
    snprintf(g_lastText, sizeof g_lastText, "%s", text);
    ++g_reportCount;
    if (g_handler != nullptr) {
        g_handler(g_lastText);
        return;
    }
    Console_Printf("ERROR!!! :: %s\n", g_lastText);
}

void Error_ReportRuntime(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Error_ReportText(text);
}
