// The debug console: printf-style text from every part of the runner.
//
// Three consoles exist for the whole run:
//   DebugConsole   the runner's own log lines (Console_Printf writes here);
//                  its file copy goes to the "-debugoutput" file
//   OutputConsole  the game's output (show_debug_message), start-up step
//                  names, error reports; its file copy goes to the "-output" file
//   StartupConsole the loader's progress lines: silent, unless a
//                  "-debugoutput" file is set, then it writes as DebugConsole does
//
// Each piece of text (cut to 4095 characters) goes, in this order, to the
// debugger's capture hook, the log listener, the system debug output (when
// switched on; standard error here), the console's log file (opened for
// appending and closed again for every piece, so the log survives a crash) and
// standard output, where each "\r\n" or "\n\r" pair becomes one "\n".
//
// The output path takes no lock of its own: settings are made at start-up.
#pragma once

#include <stdarg.h>

// The console interface.
class tagIConsole {
public:
    constexpr tagIConsole() = default;
    virtual ~tagIConsole() = default;
    // Every console of the runner is available.
    virtual bool Available() { return true; }
    // Prints one piece of text; gives the result of flushing standard output.
    int Output(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual int VOutput(const char* format, va_list args) = 0;
};

// The working console. With the file selector set its file copy goes to the
// "-debugoutput" file, else to the "-output" file.
class TConsole : public tagIConsole {
public:
    explicit constexpr TConsole(bool debugFile) : m_debugFile(debugFile) {}
    int VOutput(const char* format, va_list args) override;

private:
    bool m_debugFile;
};

// A console that prints nothing.
class DummyConsole : public tagIConsole {
public:
    constexpr DummyConsole() = default;
    int VOutput(const char*, va_list) override { return 0; }
};

extern tagIConsole* DebugConsole;
extern tagIConsole* OutputConsole;
extern tagIConsole* StartupConsole;

// DebugConsole's output, for every caller of the runner: the text is formatted
// into 1024 bytes first (a longer text is cut to 1023 characters).
void Console_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- settings ----

// The log files of "-output" and "-debugoutput" (null or "": none; the names
// are copied). A "-debugoutput" file also makes StartupConsole write.
void Console_SetLogFiles(const char* outputFile, const char* debugOutputFile);
// Copying every piece to the system debug output ("-outputdebugstring").
void Console_SetSystemDebugOutput(bool on);

// Receivers of every piece of text: the debugger link's console capture and
// the debug overlay's log window install theirs; null removes it.
typedef void (*ConsoleListener)(const char* text);
void Console_SetCaptureHook(ConsoleListener hook);
void Console_SetLogListener(ConsoleListener listener);

// A sink, while set, takes the standard-output copy instead of standard output
// (test programs capture what the consoles print through it); null is
// standard output. Called with the user value.
typedef void (*ConsoleSink)(void* user, const char* text);
extern ConsoleSink g_ConsoleSink;
extern void* g_ConsoleSinkUser;
