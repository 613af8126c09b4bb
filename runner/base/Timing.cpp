// Clock and wait over POSIX: clock_gettime(CLOCK_MONOTONIC) and clock_nanosleep.
// The monotonic clock counts nanoseconds, so microseconds are a single division
// of a difference that stays far inside 64 bits (about 292 years); no wider
// intermediate arithmetic is needed to keep the clock monotonic.
#include "runner/base/Timing.h"

#include <errno.h>
#include <time.h>

#include <atomic>

namespace {

// Clock state: written by Timing_Init, read by every thread afterwards. Atomic
// so that a restart of the clock (game change) stays well defined for threads
// that read it.
std::atomic<int64_t> g_originNanos{0};
std::atomic<int64_t> g_startStampMicros{0};

// The clock starts with the process, before any code can read it: a start
// made later would make every time read until then lie in the future.
const bool g_clockStarted = [] {
    Timing_Init();
    return true;
}();

std::atomic<int32_t> g_sleepMarginMs{kTimingDefaultSleepMarginMs};
std::atomic<TimingMessagePump> g_pump{nullptr};

int64_t MonotonicNanos() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Sleeps the whole relative interval on the monotonic clock; a signal that
// interrupts the sleep does not shorten it.
void SleepNanos(int64_t nanos) {
    timespec due;
    due.tv_sec = static_cast<time_t>(nanos / 1000000000);
    due.tv_nsec = static_cast<long>(nanos % 1000000000);
    timespec rest;
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &due, &rest) == EINTR) due = rest;
}

}  // namespace

void Timing_Init() {
    int64_t now = MonotonicNanos();
    g_originNanos.store(now, std::memory_order_relaxed);
    g_startStampMicros.store(now / 1000, std::memory_order_relaxed);
}

int64_t Timing_Time() { return (MonotonicNanos() - g_originNanos.load(std::memory_order_relaxed)) / 1000; }

int64_t Timing_StartStamp() { return g_startStampMicros.load(std::memory_order_relaxed); }

void Timing_SetSleepMargin(int32_t marginMs) { g_sleepMarginMs.store(marginMs, std::memory_order_relaxed); }
int32_t Timing_GetSleepMargin() { return g_sleepMarginMs.load(std::memory_order_relaxed); }

void Timing_SetMessagePump(TimingMessagePump pump) { g_pump.store(pump, std::memory_order_relaxed); }

void Timing_PumpMessages() {
    TimingMessagePump pump = g_pump.load(std::memory_order_relaxed);
    if (pump != nullptr) pump();
}

// A negative margin counts as 0: it would otherwise sleep past the end of the wait.
int64_t Timing_CoarseMilliseconds(int64_t micros, int32_t marginMs) {
    if (marginMs < 0) marginMs = 0;
    int64_t ms = (micros - int64_t{marginMs} * 1000) / 1000;
    return ms > 0 ? ms : 0;
}

// Precise wait: sleep whole milliseconds up to the margin before the end, then
// pump messages and read the clock until the end. The pump runs at least once,
// even when the sleep already reached the end; a clock that reads earlier than
// the start (a restart of the clock by another thread) also ends the spin.
void Timing_Sleep(int64_t micros, bool precise) {
    if (micros <= 0) return;
    if (micros > kTimingMaxWaitMicros) micros = kTimingMaxWaitMicros;
    if (!precise) {
        SleepNanos(micros * 1000);
        return;
    }
    int64_t start = Timing_Time();
    int64_t end = start + micros;
    int64_t ms = Timing_CoarseMilliseconds(micros, Timing_GetSleepMargin());
    if (ms > 0) SleepNanos(ms * 1000000);
    int64_t now;
    do {
        Timing_PumpMessages();
        now = Timing_Time();
    } while (start <= now && now < end);
}

void Timing_WaitMicroseconds(int64_t micros, bool precise) { Timing_Sleep(micros, precise); }
