// Collects what the debug console prints while it lives.
#pragma once

#include <stdio.h>

#include <string>

#include "runner/base/Console.h"
#include "tests/support/ConsoleSink.h"

struct ConsoleCapture {
    std::string text;

    ConsoleCapture() {
        Console_SetSink([](void* user, const char* piece) { static_cast<ConsoleCapture*>(user)->text += piece; },
                        this);
    }
    ~ConsoleCapture() { Console_SetSink(nullptr, nullptr); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    bool Has(const std::string& piece) const { return text.find(piece) != std::string::npos; }
};

// Stands in for the output console while it lives and keeps what it is given,
// so a test can tell the game's output from the runner's log lines.
struct OutputConsoleCapture : tagIConsole {
    std::string text;
    tagIConsole* saved;

    OutputConsoleCapture() : saved(OutputConsole) { OutputConsole = this; }
    ~OutputConsoleCapture() override { OutputConsole = saved; }
    OutputConsoleCapture(const OutputConsoleCapture&) = delete;
    OutputConsoleCapture& operator=(const OutputConsoleCapture&) = delete;

    int VOutput(const char* format, va_list args) override {
        char piece[4096];
        vsnprintf(piece, sizeof piece, format, args);
        text += piece;
        return 0;
    }
    bool Has(const std::string& piece) const { return text.find(piece) != std::string::npos; }
};

// Makes the start-up console print while it lives, as "-debugoutput" does
// (its file copy goes nowhere), so that a test sees the loader's progress
// lines.
struct StartupConsoleOn {
    StartupConsoleOn() { Console_SetLogFiles("", "/dev/null"); }
    ~StartupConsoleOn() { Console_SetLogFiles("", ""); }
    StartupConsoleOn(const StartupConsoleOn&) = delete;
    StartupConsoleOn& operator=(const StartupConsoleOn&) = delete;
};
