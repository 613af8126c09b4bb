// The least of the library's context that the device layer, the mixer and the
// tracker need: the device-error check, the tick time, the source names of the
// voice slots and the output format.
#include "runner/audio/zbal/AudioMain.h"

#include <atomic>
#include <vector>

#include "runner/audio/zbal/AudioPlatform.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"
#include "runner/audio/zbal/ZBOpenAL/ALdevice.h"

namespace {

std::atomic<int64_t> g_tickTime{0};
std::vector<uint32_t> g_sourceNames;

}  // namespace

int32_t Audio_CheckDeviceError(const char* step, const char* file, const char* function, int32_t line) {
    int32_t error = zbalGetError();
    if (error != kZbalNoError)
        Audio_Log(kAudioLogError,
                  "OpenAL Error: %d (%s)\n    After: %s\n    In file: %s\n    In function: %s\n    On line: %d\n",
                  error, zbalGetErrorName(error), step, file, function, line);
    return error;
}

int64_t Audio_GetTickTime() { return g_tickTime.load(); }
void Audio_SetTickTime(int64_t nanoseconds) { g_tickTime.store(nanoseconds); }

void Audio_SetSourceNames(const uint32_t* names, int32_t count) {
    g_sourceNames.assign(names, names + (count > 0 ? count : 0));
}

uint32_t Audio_GetSourceName(int32_t voiceIndex) {
    if (voiceIndex < 0 || voiceIndex >= static_cast<int32_t>(g_sourceNames.size())) return 0;
    return g_sourceNames[voiceIndex];
}

uint64_t Audio_GetDeviceFormat() {
    ALCdevice_struct* device = zbalGetContextsDevice(zbalGetCurrentContext());
    uint64_t channels = device ? static_cast<uint64_t>(device->channelCount) : 2;
    uint64_t rate = device ? device->frequency : 48000;
    return channels << 32 | rate;
}
