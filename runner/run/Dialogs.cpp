#include "runner/run/Dialogs.h"

#include <string.h>
#include <unistd.h>

#include "runner/base/Console.h"
#include "runner/code/Code_Call.h"
#include "runner/io/SaveArea.h"
#include "runner/os/CrashDump.h"
#include "runner/os/Dialog.h"
#include "runner/run/CommandLine.h"

namespace {

// Writes the script call stack, innermost first, from the stack-trace records.
// Runs inside the signal handler: plain reads and write() only.
void WriteScriptStack(int fd) {
    static const char kTitle[] = "script stack:\n";
    if (write(fd, kTitle, sizeof kTitle - 1) < 0) return;
    int depth = 0;
    for (const StackTraceRecord* r = g_StackTraceHead; r != nullptr && depth < 256; r = r->previous, ++depth) {
        const char* name = r->name != nullptr ? r->name : "<unknown>";
        if (write(fd, "  ", 2) < 0 || write(fd, name, strlen(name)) < 0 || write(fd, "\n", 1) < 0) return;
    }
}

}  // namespace

bool Question_Show(const char* title, const char* text) {
    bool yes = os::Dialog_Question(title, text);
    Console_Printf(yes ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
    return yes;
}

bool InputQuery_Show(const char* title, const char* prompt, const char* defaultText, std::string* result) {
    return os::Dialog_InputQuery(title, prompt, defaultText, result);
}

void CrashDump_InstallFromCommandLine() {
    if (!g_CommandLine.miniDump && !g_CommandLine.fullMiniDump) return;
    std::string folder = !g_CommandLine.miniDumpDir.empty() ? g_CommandLine.miniDumpDir : Save_GetPrePend();
    if (!os::CrashDump_Install(folder, g_CommandLine.fullMiniDump, WriteScriptStack)) {
        Console_Printf("Crash dumps are off: no folder for them\n");
    }
}
