// The library's listener as the upper layer sets it. The setters only store;
// Update pushes position, velocity and orientation into the device context
// once per engine tick, and the gain reaches the context at once when set.
#pragma once

struct AudioListener {
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float at[3] = {0, 0, -1};
    float up[3] = {0, 0, 1};  // the library's start sets the orientation it wants
    float gain = 1.0f;
};

void AudioListener_Init(AudioListener* listener);
void AudioListener_SetPosition(AudioListener* listener, float x, float y, float z);
void AudioListener_SetVelocity(AudioListener* listener, float x, float y, float z);
void AudioListener_SetOrientation(AudioListener* listener, float atX, float atY, float atZ, float upX, float upY,
                                  float upZ);
void AudioListener_SetGain(AudioListener* listener, float gain);
float AudioListener_GetGain(const AudioListener* listener);
// Nothing without a current context.
void AudioListener_Update(const AudioListener* listener);
