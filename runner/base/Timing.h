// The runner clock and the one way to wait.
//
// The clock reads microseconds since Timing_Init from the system's monotonic
// clock; any thread may read it. The wait sleeps the calling thread; its precise
// form, for the main thread's frame pacing, sleeps the coarse part and spins the
// last "sleep margin" milliseconds on the clock while pumping window messages.
#pragma once

#include <stdint.h>

// Longest single wait: longer requests are cut to this.
constexpr int64_t kTimingMaxWaitMicros = 3000000;
// Sleep margin before anything sets it (milliseconds).
constexpr int32_t kTimingDefaultSleepMarginMs = 10;

// Sets the clock origin (and the start stamp): once as the process starts,
// before anything can read the clock, and again by the pre-load
// initialisation of every pass of the process (the first game's, and the
// next one's after a game change or an "-exit" game).
void Timing_Init();

// Microseconds since Timing_Init.
int64_t Timing_Time();

// The clock counter taken at Timing_Init, in microseconds of the system's
// monotonic clock; the random seed of randomize adds it to the clock reading.
int64_t Timing_StartStamp();

// Waits micros microseconds (at most kTimingMaxWaitMicros; nothing for 0 or
// less). Plain: one sleep, no message pumping. Precise: see Timing.cpp.
void Timing_Sleep(int64_t micros, bool precise);
void Timing_WaitMicroseconds(int64_t micros, bool precise);

// The part of a precise wait of micros that is slept rather than spun, in whole
// milliseconds: (micros - margin * 1000) / 1000 truncated, never below 0; a
// negative margin counts as 0, so the sleep never passes the end of the wait.
int64_t Timing_CoarseMilliseconds(int64_t micros, int32_t marginMs);

// Sleep margin in whole milliseconds (process-wide; read by the precise wait).
void Timing_SetSleepMargin(int32_t marginMs);
int32_t Timing_GetSleepMargin();

// The main thread's window-message pump that the precise wait runs while it
// spins; null (the default) pumps nothing.
typedef void (*TimingMessagePump)();
void Timing_SetMessagePump(TimingMessagePump pump);
// Runs the pump once (nothing without one); long interpreted loops call it.
void Timing_PumpMessages();
