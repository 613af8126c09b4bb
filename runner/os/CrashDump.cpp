#include "runner/os/CrashDump.h"

#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 128;
// Room for the folder and the file name, fixed so the handler never allocates.
constexpr size_t kPathMax = 4096;

struct CrashDumpState {
    char folder[kPathMax] = {};  // with its final '/'; empty: no dump
    bool full = false;
    CrashDumpExtra extra = nullptr;
    CrashReport before = nullptr;
    CrashReport after = nullptr;
    int exitCode = -1;
    bool installed = false;
    struct sigaction previous[sizeof kSignals / sizeof kSignals[0]] = {};
};
CrashDumpState g_dump;

void WriteText(int fd, const char* text) { CrashDump_WriteText(fd, text); }

void WriteHex(int fd, unsigned long long value) { CrashDump_WriteHex(fd, value, 16, true); }

// A version-4 UUID from /dev/urandom, as text (36 characters).
void NewUuid(char out[37]) {
    unsigned char bytes[16] = {};
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ssize_t got = read(fd, bytes, sizeof bytes);
        (void)got;
        close(fd);
    }
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    int o = 0;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out[o++] = '-';
        out[o++] = "0123456789abcdef"[bytes[i] >> 4];
        out[o++] = "0123456789abcdef"[bytes[i] & 0xF];
    }
    out[o] = '\0';
}

void CopyFile(int to, const char* path) {
    int from = open(path, O_RDONLY | O_CLOEXEC);
    if (from < 0) return;
    char buffer[4096];
    ssize_t n;
    while ((n = read(from, buffer, sizeof buffer)) > 0) {
        if (write(to, buffer, size_t(n)) != n) break;
    }
    close(from);
}

bool WriteDump(int signal, void* address, char* path, size_t pathSize);

void Handler(int signal, siginfo_t* info, void*) {
    char path[kPathMax + 48];
    void* address = info != nullptr ? info->si_addr : nullptr;
    if (g_dump.before != nullptr) g_dump.before(signal, address);
    if (g_dump.folder[0] != '\0') WriteDump(signal, address, path, sizeof path);
    if (g_dump.after != nullptr) g_dump.after(signal, address);
    if (g_dump.exitCode >= 0) _exit(g_dump.exitCode);
    // Put the default action back and let the signal finish the process.
    CrashDump_Uninstall();
    raise(signal);
}

}  // namespace

namespace {

// Formatting by hand: the formatted-output routines are not safe to call
// inside a signal handler.
void WriteUnsigned(int fd, unsigned value) {
    char digits[16];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    char number[16];
    for (int i = 0; i < n; ++i) number[i] = digits[n - 1 - i];
    number[n] = '\0';
    WriteText(fd, number);
}

// The names of the signals the handler catches (strsignal may allocate or
// read the locale).
const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV: return "Segmentation fault";
    case SIGBUS: return "Bus error";
    case SIGFPE: return "Floating point exception";
    case SIGILL: return "Illegal instruction";
    case SIGABRT: return "Aborted";
    default: return "Signal";
    }
}

// Appends text to the path being built; false when it does not fit.
bool Append(char* path, size_t pathSize, size_t* length, const char* text) {
    const size_t n = strlen(text);
    if (*length + n >= pathSize) return false;
    memcpy(path + *length, text, n + 1);
    *length += n;
    return true;
}

// Allocates nothing: it runs inside the signal handler. Its progress goes to
// standard output, the debug console's stream, written directly because
// nothing that locks or allocates may run here.
bool WriteDump(int signal, void* address, char* path, size_t pathSize) {
    char uuid[37];
    NewUuid(uuid);
    WriteText(1, "CreateMiniDump called...\n");
    WriteText(1, "minidump - ");
    WriteText(1, uuid);
    WriteText(1, "\n");
    // One level of folder; an existing one is fine.
    mkdir(g_dump.folder, 0700);
    size_t length = 0;
    path[0] = '\0';
    // The folder fits with room for the name: the install refuses longer ones.
    (void)(Append(path, pathSize, &length, g_dump.folder) && Append(path, pathSize, &length, uuid) &&
           Append(path, pathSize, &length, ".dmp"));
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        const unsigned error = unsigned(errno);
        WriteText(1, "CreateFile ");
        WriteText(1, path);
        WriteText(1, " failed. Error: ");
        WriteUnsigned(1, error);
        WriteText(1, " \n");
        return false;
    }
    WriteText(fd, "signal ");
    WriteUnsigned(fd, unsigned(signal));
    WriteText(fd, " (");
    WriteText(fd, SignalName(signal));
    WriteText(fd, ") at address ");
    WriteHex(fd, reinterpret_cast<unsigned long long>(address));
    WriteText(fd, "\n\nnative stack:\n");
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, fd);
    if (g_dump.extra != nullptr) {
        WriteText(fd, "\n");
        g_dump.extra(fd);
    }
    if (g_dump.full) {
        WriteText(fd, "\nmemory map:\n");
        CopyFile(fd, "/proc/self/maps");
    }
    close(fd);
    WriteText(1, "Minidump created.\nMinidump filepath is ");
    WriteText(1, path);
    WriteText(1, ".\n");
    return true;
}

}  // namespace

bool CrashDump_InstallHandler(const CrashHandler& handler) {
    // The folder ends in exactly one '/', however many it was given with.
    std::string withSlash = handler.folder;
    while (withSlash.size() > 1 && withSlash.back() == '/') withSlash.pop_back();
    if (!withSlash.empty() && withSlash.back() != '/') withSlash += '/';
    if (withSlash.size() >= kPathMax) return false;
    strcpy(g_dump.folder, withSlash.c_str());
    g_dump.full = handler.full;
    g_dump.extra = handler.extra;
    g_dump.before = handler.before;
    g_dump.after = handler.after;
    g_dump.exitCode = handler.exitCode;
    // backtrace loads its unwinder on first use; do that now, not in the handler.
    void* frame[1];
    backtrace(frame, 1);
    struct sigaction action = {};
    action.sa_sigaction = Handler;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    // Installed again (the save area became known): the handlers are in
    // place, and the ones from before the first install stay the previous.
    if (g_dump.installed) return true;
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        if (sigaction(kSignals[i], &action, &g_dump.previous[i]) != 0) return false;
    }
    g_dump.installed = true;
    return true;
}

void CrashDump_Uninstall() {
    if (!g_dump.installed) return;
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) sigaction(kSignals[i], &g_dump.previous[i], nullptr);
    g_dump.installed = false;
}

void CrashDump_WriteText(int fd, const char* text) {
    size_t n = strlen(text);
    while (n > 0) {
        ssize_t w = write(fd, text, n);
        if (w <= 0) return;
        text += w;
        n -= size_t(w);
    }
}

void CrashDump_WriteHex(int fd, unsigned long long value, int minDigits, bool prefixed) {
    char text[2 + 16 + 1];
    int o = 0;
    if (prefixed) {
        text[o++] = '0';
        text[o++] = 'x';
    }
    int digits = 16;
    while (digits > 1 && digits > minDigits && ((value >> (4 * (digits - 1))) & 0xF) == 0) --digits;
    for (int i = digits - 1; i >= 0; --i) text[o++] = "0123456789abcdef"[(value >> (4 * i)) & 0xF];
    text[o] = '\0';
    CrashDump_WriteText(fd, text);
}

}  // namespace os
