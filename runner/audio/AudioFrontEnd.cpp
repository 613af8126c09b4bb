#include "runner/audio/AudioFrontEnd.h"

#include "runner/audio/AudioStructs.h"
#include "runner/audio/zbal/AudioMixer.h"
#include "runner/audio/zbal/AudioPlatform.h"
#include "runner/base/Console.h"
#include "runner/code/Code_Error.h"

namespace {

bool g_throwOnError = false;

}  // namespace

bool Audio_CheckStatus(ZBALStatus status) {
    if (status == kZBALOk) return false;
    if (g_throwOnError) Error_ReportRuntime("%s", ZBAL_GetLastErrorText());
    else Console_Printf("Error: %s", ZBAL_GetLastErrorText());
    return true;
}

void Audio_SetThrowOnError(bool on) { g_throwOnError = on; }

void Audio_BusSetParameter(int32_t handle, int32_t parameter, double value) {
    Audio_CheckStatus(ZBAL_BusSetParameter(handle, parameter, value));
}

double Audio_BusGetParameter(int32_t handle, int32_t parameter) {
    if (!AudioMixer_Get()) return 0.0;
    double value = 0.0;
    if (Audio_CheckStatus(ZBAL_BusGetParameter(handle, parameter, &value))) return 0.0;
    return value;
}

AudioBusStruct* Audio_BusCreate() { return AudioBus_Create(); }

void Audio_BusDestroy(AudioBusStruct* bus) {
    const int32_t handle = bus->GetHandle();
    if (handle == 0) return;
    Audio_CheckStatus(ZBAL_BusDestroy(handle));
    AudioBus_Unregister(handle);
}

AudioEffectStruct* Audio_EffectStructCreate(int32_t type, ZBObjectBase* initialiser) {
    return AudioEffectStruct_Create(type, initialiser);
}
