// What the job manager's tests share: a wait for a condition, the capture of
// token-misuse reports and console lines, and a job that counts its runs.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "runner/base/Console.h"
#include "runner/base/JobManager.h"
#include "runner/base/Thread.h"
#include "tests/support/ConsoleSink.h"

namespace jobtest {

// Whether the condition holds within the time, looked at every millisecond.
template <typename Condition>
bool WaitFor(Condition condition, int seconds = 30) {
    for (int k = 0; k < seconds * 1000; ++k) {
        if (condition()) return true;
        Thread_SleepMs(1);
    }
    return condition();
}

// Collects reports of token misuse and lines of the debug console.
struct Capture {
    static inline std::mutex lock;
    static inline std::string reports;
    static inline std::string console;
    Capture() {
        reports.clear();
        console.clear();
        JobManager_SetErrorReporter([](const char* text) {
            std::lock_guard<std::mutex> hold(lock);
            reports += text;
        });
        Console_SetSink([](void*, const char* text) {
            std::lock_guard<std::mutex> hold(lock);
            console += text;
        }, nullptr);
    }
    ~Capture() {
        JobManager_SetErrorReporter(nullptr);
        Console_SetSink(nullptr, nullptr);
    }
    std::string Reports() {
        std::lock_guard<std::mutex> hold(lock);
        return reports;
    }
    std::string Console() {
        std::lock_guard<std::mutex> hold(lock);
        return console;
    }
};

inline void CountJob(void* data) { static_cast<std::atomic<int>*>(data)->fetch_add(1); }

}  // namespace jobtest
