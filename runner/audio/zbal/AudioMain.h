// What every module of the audio library shares: the status codes of its entry
// points, the device-error check, the tick time, the source names of the voice
// slots and the output format as effects see it.
#pragma once

#include <stdint.h>

enum ZBALStatus : int32_t {
    kZBALOk = 0,
    kZBALFailed = 1,          // operation failed
    kZBALNotInitialised = 2,  // part of the library not initialised
    kZBALNullParameter = 3,   // a required output parameter was null
    kZBALNotAllowed = 4,      // operation not allowed now
    kZBALNoSuchIndex = 5,     // index or handle names nothing
    kZBALNoSuchVoice = 6,     // voice id names no voice
    kZBALOutOfRange = 7,      // value out of range
    kZBALNothingPending = 8,  // a queue to take from was empty
};

// Reads and clears the device layer's pending error; a non-zero one is logged
// at level 2 with the step just taken and where it was taken. Returns the error.
int32_t Audio_CheckDeviceError(const char* step, const char* file, const char* function, int32_t line);

// The time stamp taken once per engine tick (NowNanoseconds clock); every
// source played during a frame carries it.
int64_t Audio_GetTickTime();
void Audio_SetTickTime(int64_t nanoseconds);

// Source names of the voice slots: voice slot i plays on names[i].
void Audio_SetSourceNames(const uint32_t* names, int32_t count);
// The source name of a voice slot; 0 for a slot that does not exist.
uint32_t Audio_GetSourceName(int32_t voiceIndex);

// The output format: channel count in the high 32 bits, sample rate in the low
// 32 bits (from the current context's device; stereo 48000 without one).
uint64_t Audio_GetDeviceFormat();
