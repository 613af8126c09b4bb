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

void WriteText(int fd, const char* text) { os::CrashDump_WriteText(fd, text); }

// Before the dump: the crash and the script call stack on standard output.
// The C runtime here has no handler of its own for its fatal errors (a failed
// check of the C library or of the C++ runtime aborts the process), so there
// is no "Error type ..." line: such an error arrives as SIGABRT and is told
// here as a crash, with the same exit code.
void TellCrash(int, void*) {
    WriteText(1, "\n");
    WriteText(1, "Exception detected during headless!\n");
    WriteText(1, "KWL stack frame is!\n");
    int depth = 0;
    for (const StackTraceRecord* r = g_StackTraceHead; r != nullptr && depth < 256; r = r->previous, ++depth) {
        if (r->name == nullptr) continue;
        WriteText(1, r->name);
        WriteText(1, "\n");
    }
    if (g_StackTraceHead != nullptr && g_StackTraceHead->name != nullptr) {
        WriteText(1, "Failing function is\n");
        WriteText(1, g_StackTraceHead->name);
        WriteText(1, "\n");
    }
}

// After the dump: the report of the crash, in the form of the runtime error
// report's console line. The report's dialog is not shown: nothing that
// allocates or waits can run safely inside a signal handler. The signal
// number stands for the exception code.
void ReportCrash(int signal, void* address) {
    // "code=%08x address=%p", formatted by hand: the formatted-output
    // routines are not safe inside a signal handler.
    WriteText(1, "ERROR!!! :: Exception happened code=");
    os::CrashDump_WriteHex(1, unsigned(signal), 8, false);
    WriteText(1, " address=");
    if (address == nullptr) WriteText(1, "(nil)");
    else os::CrashDump_WriteHex(1, reinterpret_cast<unsigned long long>(address), 1, true);
    WriteText(1, "\n");
}

// The process ends with this code after a crash.
constexpr int kCrashExitCode = 1;

}  // namespace

bool Question_Show(const char* title, const char* text) {
    bool yes = os::Dialog_Question(title, text);
    Console_Printf(yes ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
    return yes;
}

bool InputQuery_Show(const char* title, const char* prompt, const char* defaultText, std::string* result) {
    return os::Dialog_InputQuery(title, prompt, defaultText, result);
}

namespace {

// "-headless" asks for small dumps as "-minidump" does.
bool DumpsAsked() { return g_CommandLine.miniDump || g_CommandLine.fullMiniDump || g_CommandLine.headless; }

// The C library has no fatal-error hook of its own: its fatal errors (a
// failed check, a corrupted heap) end in abort(), whose SIGABRT this handler
// takes as it takes the other fatal signals.
void InstallCrashHandler(const std::string& folder) {
    os::CrashHandler handler;
    handler.folder = folder;
    handler.full = g_CommandLine.fullMiniDump;
    handler.extra = WriteScriptStack;
    handler.before = TellCrash;
    handler.after = ReportCrash;
    handler.exitCode = kCrashExitCode;
    if (!os::CrashDump_InstallHandler(handler)) Console_Printf("Crash handling is off: its handler could not be installed\n");
}

}  // namespace

void CrashDump_InstallFromCommandLine() {
    if (!DumpsAsked()) return;
    // Installed right after the command line is read, before the game file
    // is: a crash from here on is told and ends with exit code 1. Without
    // "-minidumpdir" the dump folder is the save area, known only once the
    // package's header is read (CrashDump_UseSaveArea).
    InstallCrashHandler(g_CommandLine.miniDumpDir);
}

void CrashDump_UseSaveArea() {
    if (!DumpsAsked() || !g_CommandLine.miniDumpDir.empty()) return;
    const std::string& folder = Save_GetPrePend();
    if (folder.empty()) Console_Printf("Crash dumps are off: no folder for them\n");
    InstallCrashHandler(folder);
}
