// The consoles and their one output path.
//
// The console objects are constant-initialised and never destroyed, so any
// code, static constructors and destructors included, may print at any time.
#include "runner/base/Console.h"

#include <stdio.h>
#include <string.h>

namespace {

// One piece of text is formatted into this many bytes; longer text is cut.
constexpr size_t kPieceBytes = 4096;
// Console_Printf formats into this many bytes first; longer text is cut.
constexpr size_t kPrintfBytes = 1024;
// Longest log file name kept (a longer name is refused, not cut).
constexpr size_t kFileNameBytes = 4096;

// Holds a console in static storage without ever running its destructor.
template <typename T>
union Forever {
    T value;
    template <typename... A>
    constexpr explicit Forever(A... a) : value(a...) {}
    ~Forever() {}
};

constinit Forever<TConsole> g_debugConsole(true);
constinit Forever<TConsole> g_outputConsole(false);
constinit Forever<DummyConsole> g_dummyConsole;

constinit char g_outputFile[kFileNameBytes] = {};
constinit char g_debugOutputFile[kFileNameBytes] = {};
constinit bool g_systemDebugOutput = false;
constinit ConsoleListener g_captureHook = nullptr;
constinit ConsoleListener g_logListener = nullptr;

void KeepFileName(char* slot, const char* name) {
    slot[0] = '\0';
    if (name == nullptr) return;
    size_t n = strlen(name);
    if (n >= kFileNameBytes) {
        fprintf(stderr, "Log file name too long (%zu characters); no log file is written\n", n);
        return;
    }
    memcpy(slot, name, n + 1);
}

void AppendToFile(const char* name, const char* text, size_t length) {
    if (name[0] == '\0') return;
    FILE* f = fopen(name, "a+");
    if (f == nullptr) return;
    fwrite(text, 1, length, f);
    fclose(f);
}

// Copies text with every "\r\n" and "\n\r" pair made one "\n"; gives the length.
size_t JoinLineBreakPairs(const char* text, char* out) {
    size_t n = 0;
    for (size_t i = 0; text[i] != '\0'; ++i) {
        char c = text[i];
        char next = text[i + 1];
        if ((c == '\r' && next == '\n') || (c == '\n' && next == '\r')) {
            out[n++] = '\n';
            ++i;
            continue;
        }
        out[n++] = c;
    }
    out[n] = '\0';
    return n;
}

}  // namespace

constinit ConsoleSink g_ConsoleSink = nullptr;
constinit void* g_ConsoleSinkUser = nullptr;

tagIConsole* DebugConsole = &g_debugConsole.value;
tagIConsole* OutputConsole = &g_outputConsole.value;
tagIConsole* StartupConsole = &g_dummyConsole.value;

int tagIConsole::Output(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = VOutput(format, args);
    va_end(args);
    return result;
}

int TConsole::VOutput(const char* format, va_list args) {
    if (format == nullptr) return 0;
    char text[kPieceBytes];
    int formatted = vsnprintf(text, sizeof text, format, args);
    if (formatted < 0) return 0;
    size_t length = strlen(text);
    if (g_captureHook != nullptr) g_captureHook(text);
    if (g_logListener != nullptr) g_logListener(text);
    if (g_systemDebugOutput) {
        fputs(text, stderr);
        fflush(stderr);
    }
    AppendToFile(m_debugFile ? g_debugOutputFile : g_outputFile, text, length);
    char joined[kPieceBytes];
    size_t joinedLength = JoinLineBreakPairs(text, joined);
    if (g_ConsoleSink != nullptr) {
        g_ConsoleSink(g_ConsoleSinkUser, joined);
        return 0;
    }
    fwrite(joined, 1, joinedLength, stdout);
    return fflush(stdout);
}

void Console_Printf(const char* format, ...) {
    if (format == nullptr) return;
    char text[kPrintfBytes];
    va_list args;
    va_start(args, format);
    int formatted = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (formatted < 0) return;
    DebugConsole->Output("%s", text);
}

void Console_SetLogFiles(const char* outputFile, const char* debugOutputFile) {
    KeepFileName(g_outputFile, outputFile);
    KeepFileName(g_debugOutputFile, debugOutputFile);
    StartupConsole = g_debugOutputFile[0] != '\0' ? DebugConsole : &g_dummyConsole.value;
}

void Console_SetSystemDebugOutput(bool on) { g_systemDebugOutput = on; }
void Console_SetCaptureHook(ConsoleListener hook) { g_captureHook = hook; }
void Console_SetLogListener(ConsoleListener listener) { g_logListener = listener; }
