// Crash dumps: on a fatal signal a text file named by a new UUID with ".dmp"
// is written into the dump folder, holding the signal, the faulting address,
// the native stack trace and whatever the runner adds (the script call
// stack); then the signal takes its default course.
#pragma once

#include <string>

namespace os {

// Writes extra lines into the dump file. Runs inside the signal handler: it
// may only write to fd and read plain memory.
typedef void (*CrashDumpExtra)(int fd);

// Tells of the crash (signal, faulting address) on the console. Runs inside
// the signal handler, with the same limits as CrashDumpExtra.
typedef void (*CrashReport)(int signal, void* address);

// What a fatal signal does: tell of it, write a dump, tell the outcome, then
// end the process with a code or let the signal take its default course.
struct CrashHandler {
    std::string folder;            // where the dump goes; empty: no dump
    bool full = false;             // the dump adds the process's memory map
    CrashDumpExtra extra = nullptr;  // lines the dump adds (the script stack)
    CrashReport before = nullptr;  // before the dump
    CrashReport after = nullptr;   // after it
    int exitCode = -1;             // >= 0: the process exits with it
};

// Installs the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT.
// False when a handler could not be installed, or the folder is too long.
bool CrashDump_InstallHandler(const CrashHandler& handler);

// Puts back the handlers from before the install.
void CrashDump_Uninstall();

// Writers safe inside a signal handler (no allocation, no locale, no
// formatted output), for the crash reports: the text whole, and a number in
// lower-case hexadecimal digits, at least minDigits of them, after "0x" when
// prefixed.
void CrashDump_WriteText(int fd, const char* text);
void CrashDump_WriteHex(int fd, unsigned long long value, int minDigits, bool prefixed);

}  // namespace os
