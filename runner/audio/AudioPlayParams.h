// One play request: what a play built-in, a sequence's audio track or video
// playback asks the audio library to start.
#pragma once

#include <stdint.h>

struct AudioPlayParams {
    int32_t kind = 0;             // 0 plain, 1 at a position, 2 on an emitter
    int32_t sound = -1;           // asset id
    double priority = 0.0;        // decides which voice is taken when voices run out
    bool loop = false;
    double gain = 1.0;            // never below 0
    double offset = -1.0;         // seconds; -1: the sound's own start offset
    double pitch = 1.0;
    uint32_t listenerMask = 1;
    float x = 0.0f, y = 0.0f, z = 0.0f;  // kind 1
    float falloffRef = 0.0f;      // kind 1
    float falloffMax = 0.0f;
    float falloffFactor = 1.0f;
    int32_t emitter = -1;         // kind 2
};

inline AudioPlayParams* AudioPlayParams_Init(AudioPlayParams* params) {
    *params = AudioPlayParams();
    return params;
}
