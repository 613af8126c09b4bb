#include "runner/audio/zbal/AudioListener.h"

#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"

namespace {

constexpr const char* kModule = "Audio_Listener";

void Store(float* field, float x, float y, float z) {
    field[0] = x;
    field[1] = y;
    field[2] = z;
}

}  // namespace

void AudioListener_Init(AudioListener* listener) { *listener = AudioListener(); }

void AudioListener_SetPosition(AudioListener* listener, float x, float y, float z) { Store(listener->position, x, y, z); }

void AudioListener_SetVelocity(AudioListener* listener, float x, float y, float z) { Store(listener->velocity, x, y, z); }

void AudioListener_SetOrientation(AudioListener* listener, float atX, float atY, float atZ, float upX, float upY,
                                  float upZ) {
    Store(listener->at, atX, atY, atZ);
    Store(listener->up, upX, upY, upZ);
}

void AudioListener_SetGain(AudioListener* listener, float gain) {
    listener->gain = gain;
    zbalListenerf(kZbalGain, gain);
    Audio_CheckDeviceError("Setting listener gain", kModule, "SetGain", 1);
}

float AudioListener_GetGain(const AudioListener* listener) { return listener->gain; }

void AudioListener_Update(const AudioListener* listener) {
    if (!zbalGetCurrentContext()) return;
    zbalListener3f(kZbalPosition, listener->position[0], listener->position[1], listener->position[2]);
    Audio_CheckDeviceError("Setting listener position", kModule, "Update", 2);
    zbalListener3f(kZbalVelocity, listener->velocity[0], listener->velocity[1], listener->velocity[2]);
    Audio_CheckDeviceError("Setting listener velocity", kModule, "Update", 3);
    const float orientation[6] = {listener->at[0], listener->at[1], listener->at[2],
                                  listener->up[0], listener->up[1], listener->up[2]};
    zbalListenerfv(kZbalOrientation, orientation);
    Audio_CheckDeviceError("Setting listener orientation", kModule, "Update", 4);
}
