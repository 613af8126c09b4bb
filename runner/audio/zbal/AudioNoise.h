// A voice: one sound instance playing on a device-layer source. Only what the
// emitters need of it exists so far.
#pragma once

#include <stdint.h>

struct AudioEmitter;

struct AudioNoise {
    bool active = false;             // playing or fading out
    uint32_t source = 0;             // device-layer source name of its voice slot
    AudioEmitter* emitter = nullptr; // the emitter it plays on, or none
};
