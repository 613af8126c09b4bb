// The runner's guarded side of the audio library, as far as the script-visible
// buses and effects need it: every library status passes through
// Audio_CheckStatus, and bus parameters are read and written through it.
#pragma once

#include <stdint.h>

#include "runner/audio/zbal/AudioMain.h"

class AudioBusStruct;
class AudioEffectStruct;
class ZBObjectBase;

// True when the status is an error. The error prints as "Error: %s" with the
// library's last error text, or is raised as a runtime error when the
// throw-on-error flag is set.
bool Audio_CheckStatus(ZBALStatus status);
void Audio_SetThrowOnError(bool on);

// Forwards to the library and reports a failure; reads give 0 while the
// library has no mixer.
void Audio_BusSetParameter(int32_t handle, int32_t parameter, double value);
double Audio_BusGetParameter(int32_t handle, int32_t parameter);
// A new bus struct with its engine bus, or null.
AudioBusStruct* Audio_BusCreate();
// Destroys the struct's engine bus (never the main bus) and forgets its handle.
void Audio_BusDestroy(AudioBusStruct* bus);
// A new effect struct of the type, with an optional initialiser; null for an unknown type.
AudioEffectStruct* Audio_EffectStructCreate(int32_t type, ZBObjectBase* initialiser);
