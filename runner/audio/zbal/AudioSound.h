// A sound asset. Only what audio groups need of it exists so far: its WAV image
// and the device buffer made from it.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct AudioSound {
    const uint8_t* data = nullptr;  // WAV image inside its group's data, or none
    size_t size = 0;
    uint32_t buffer = 0;            // device buffer, 0 when not prepared
    int32_t groupId = 0;
};

// Makes the device buffer from the WAV image when there is none (a refused
// image leaves 0: no buffer).
void AudioSound_Prepare(AudioSound* sound);
// Deletes the device buffer.
void FreeALBuffer(AudioSound* sound);
