/*
 * Holds the listener's state in a plain struct and passes it to the device layer. Vectors go
 * through Store and wait for the next AudioListener_Update, so several changes within a tick cost
 * one push and the last one wins. Gain takes its own path and is not part of that push.
 */
#include "runner/audio/zbal/AudioListener.h"

#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"

namespace {

void Store(float* field, float x, float y, float z) {
    field[0] = x;
    field[1] = y;
    field[2] = z;
}

}  // namespace

// Touches only the struct: the context keeps its previous gain until AudioListener_SetGain is
// called.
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
    AUDIO_CHECK("Setting listener gain", "SetGain");
}

float AudioListener_GetGain(const AudioListener* listener) { return listener->gain; }

void AudioListener_Update(const AudioListener* listener) {
    // The stored values are kept, so the first update with a context delivers them.
    if (!zbalGetCurrentContext()) return;
    zbalListener3f(kZbalPosition, listener->position[0], listener->position[1], listener->position[2]);
    AUDIO_CHECK("Setting listener position", "Update");
    zbalListener3f(kZbalVelocity, listener->velocity[0], listener->velocity[1], listener->velocity[2]);
    AUDIO_CHECK("Setting listener velocity", "Update");
    // One array of six: the at vector first, then up.
    const float orientation[6] = {listener->at[0], listener->at[1], listener->at[2],
                                  listener->up[0], listener->up[1], listener->up[2]};
    zbalListenerfv(kZbalOrientation, orientation);
    AUDIO_CHECK("Setting listener orientation", "Update");
}
