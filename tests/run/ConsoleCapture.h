// Collects what the debug console prints while it lives.
#pragma once

#include <string>

#include "runner/base/Console.h"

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
