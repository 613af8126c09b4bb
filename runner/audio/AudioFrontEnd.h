// The runner's only door into the audio library. It keeps the process-wide
// audio state and guards every library call with it (with "-noaudio", or
// before start-up and after shutdown, a call does nothing and gives a fixed
// default), passes every library status to one check, starts, ticks and ends
// the library, and turns what the library reports into asynchronous events.
// Everything here runs on the main thread.
#pragma once

#include <stdint.h>

#include <vector>

#include "runner/audio/zbal/AudioMain.h"

class AudioBusStruct;
class AudioEffectStruct;
class ZBObjectBase;
struct AudioPlayParams;

// 0 not initialised, 1 running, 2 shut down.
enum AudioFrontEndState : int32_t { kAudioNotInitialised = 0, kAudioRunning = 1, kAudioShutDown = 2 };
AudioFrontEndState Audio_GetState();

// The "-noaudio" flag: set before the package is read; the library is then
// never started and every front-end operation returns at once.
void Audio_SetNoAudio(bool on);
bool Audio_IsNoAudio();

// True when the status is an error. Codes 1, 2, 3 and 6 print "Error: %s"
// with the library's last error text; 4, 5, 7 and unknown codes are raised as
// runtime errors when the throw-on-error flag is set, else printed; 0 and 8
// (nothing pending) show nothing.
bool Audio_CheckStatus(ZBALStatus status);
void Audio_SetThrowOnError(bool on);

// Start-up: installs the platform callbacks, starts the library, makes the main
// bus struct. Nothing with "-noaudio".
void Audio_Init();
// Once per frame: ticks the library and posts the events of ended voices (80),
// processed queue buffers (74), loaded groups (72) and captured sound (73).
void Audio_Tick();
// The clock that paces the mixing in place of the output device (see
// ZBAL_SetTickClock); null: the device. Also with "-noaudio", where nothing mixes.
void Audio_SetTickClock(int64_t (*micros)());
void Audio_SubTick();
void Audio_Quit();
// Stops every voice: at once (game end) or letting each fade out.
void Audio_SoundStopAll(bool immediately);
// Posts event 75 with "available" or "unavailable" (also with "-noaudio").
void Audio_PostSystemStatusEvent();
// Puts the front end back as at process start (state 0, flags, loaded group
// files, checked streams, the library's process state) after ending the
// library: the end of a run, so that a next game in the process starts its
// sound as a fresh process does.
void AudioFrontEnd_Reset();

// The guard: true when the library may be called; otherwise prints (unless
// "-noaudio") "Warning: Prevented call into an uninitialised zbal from %s".
bool Audio_Guard(const char* name);

// A guarded library call without a result, its status checked.
template <typename... A, typename... B>
void Audio_Forward(const char* name, ZBALStatus (*fn)(A...), B... args) {
    if (Audio_Guard(name)) Audio_CheckStatus(fn(args...));
}

// A guarded library call with one result, preset to the default the caller
// sees when the call is refused or fails.
template <typename T, typename... A, typename... B>
T Audio_Get(const char* name, T fallback, ZBALStatus (*fn)(A...), B... args) {
    if (!Audio_Guard(name)) return fallback;
    T out = fallback;
    Audio_CheckStatus(fn(args..., &out));
    return out;
}

// ---- the debug overlay's view of the engine ----
// The main mix's samples, interleaved by channel; all zero when the library
// is not running or its debug mode is off. A signal with samples is handed
// back with Audio_EngineReleaseDebugSignal.
struct AudioDebugSignal {
    float* samples = nullptr;
    int32_t frames = 0;
    int32_t channels = 0;
};
AudioDebugSignal Audio_EngineAcquireDebugSignal();
void Audio_EngineReleaseDebugSignal();
// One record per source; empty when the library is not running.
std::vector<AudioSourceDebugInfo> Audio_EngineGetDebugInfo();
// The number of active emitters; the highest slot holding an emitter and the
// emitter array's size are written only while the library runs.
int32_t Audio_EngineGetNumEmitters(int32_t* highest, int32_t* size);
// Switches the library's debug mode; the overlay's window word becomes the
// audio window alone (on) or nothing (off).
void Audio_EngineSetDebugMode(bool on);

// ---- play requests ----
// The new voice id, -1 when nothing plays. A streamed sound's file is checked
// once before its first play.
int32_t Audio_SoundPlay(const AudioPlayParams* params);
// Forgets the checked streams (stream freed, reset).
void Audio_ForgetCheckedStream(int32_t id);
void Audio_MarkCheckedStream(int32_t id);

// ---- asset look-ups ----
// The asset index of a sound name, -1 for none (an unknown name prints nothing).
int32_t Audio_Find(const char* name);
bool Audio_SoundExists(int32_t id);
// "<undefined>" when the library gives no name or is not running.
const char* Audio_SoundGetName(int32_t id);
// Grows the list to at least the asset count (new entries 0) and writes the
// asset ids into its first entries; not running: the list stays as it was.
void Audio_SoundList(std::vector<int32_t>* list);

// ---- audio groups ----
// Reads "audiogroup%d.dat" from the bundle folder and starts loading the group.
bool Audio_GroupLoad(int32_t group);
// Hands every group file read since the last tick to the library.
void Audio_GroupProcessLoaded();

// Guarded forwards to the library; a read gives 0 outside a running library.
void Audio_BusSetParameter(int32_t handle, int32_t parameter, double value);
double Audio_BusGetParameter(int32_t handle, int32_t parameter);
// A new bus struct with its engine bus, or null.
AudioBusStruct* Audio_BusCreate();
// Destroys the struct's engine bus (never the main bus) and forgets its
// handle; silent after shutdown, guarded otherwise.
void Audio_BusDestroy(AudioBusStruct* bus);
// A new effect struct of the type, with an optional initialiser; null for an unknown type.
AudioEffectStruct* Audio_EffectStructCreate(int32_t type, ZBObjectBase* initialiser);
