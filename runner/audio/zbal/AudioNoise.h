// A voice: one playing instance of a sound on the device-layer source of its
// voice slot, and the play configuration from which a start sets it and its
// source up. Effective gain and pitch are products of the voice's, the
// asset's, the emitter's and (for gain) the audio group's values.
#pragma once

#include <stdint.h>

#include "runner/audio/zbal/AudioMixer.h"

struct AudioSound;
struct AudioEmitter;

struct AudioNoise {
    uint8_t active = 0;              // playing (or paused, or pending)
    uint8_t stopping = 0;            // fading out after a stop
    uint8_t compressed = 0;          // fed by a decoding task
    int32_t slot = -1;               // voice slot, also the source index; -1 until placed
    uint32_t voiceId = 0;            // 400001 upward
    uint32_t assetId = 0;
    float priority = 1.0f;           // -FLT_MAX while stopping
    uint8_t loop = 0;
    GainFader gain;
    float startOffset = 0.0f;        // seconds; -1: the asset's start offset
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    AudioEmitter* emitter = nullptr; // the emitter it plays on, or none
    double loopStart = 0.0;          // seconds
    double loopEnd = 0.0;            // seconds; 0: the end of the sound
};

enum AudioPlayKind : int32_t {
    kPlayPlain = 0,     // on the listener, not spatialised
    kPlayPosition = 1,  // at a position
    kPlayEmitter = 2,   // on an emitter
};

struct AudioPlayConfig {
    int32_t kind = kPlayPlain;
    float x = 0, y = 0, z = 0;
    float referenceDistance = 0.0f;
    float maxDistance = 1.0f;
    float falloffFactor = 1.0f;
    AudioSound* asset = nullptr;
    int32_t assetId = -1;
    AudioEmitter* emitter = nullptr;
    int32_t emitterIndex = -1;
    float priority = 0.0f;
    uint8_t loop = 0;
    float gain = 1.0f;
    float startOffset = -1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
};

struct AudioPlayParams;

// A new voice record with the defaults (the listener mask new voices take).
void AudioNoise_Init(AudioNoise* voice);
uint32_t AudioNoise_Source(const AudioNoise* voice);

void AudioPlayConfig_SetSound(AudioPlayConfig* config, int32_t assetId, int32_t emitterIndex, float priority,
                              bool loop);
void AudioPlayConfig_Init(AudioPlayConfig* config, int32_t assetId, float priority, bool loop);
void AudioPlayConfig_FromParams(AudioPlayConfig* config, const AudioPlayParams* params);
// True when the configuration cannot be played (logged).
bool AudioPlayConfig_Check(const AudioPlayConfig* config);

void Audio_SetupNoise(AudioNoise* voice, const AudioPlayConfig* config);
void ConfigureSource(AudioNoise* voice, const AudioPlayConfig* config);

float Audio_GetNoiseGain(const AudioNoise* voice);
float Audio_GetNoisePitch(const AudioNoise* voice);
float Audio_GetNoiseOffset(const AudioNoise* voice);
AudioBus* Audio_GetNoiseBus(const AudioNoise* voice);
bool Audio_NoiseIsUsable(const AudioNoise* voice);
double Audio_GetNoiseLoopStart(const AudioNoise* voice);
double Audio_GetNoiseLoopEnd(const AudioNoise* voice);
bool Audio_GetNoiseLoopState(const AudioNoise* voice);
double Audio_GetNoiseEffectiveLoopEnd(const AudioNoise* voice);
void SetLoopStart(AudioNoise* voice, double seconds);
void SetLoopEnd(AudioNoise* voice, double seconds);
void SetLoopState(AudioNoise* voice, bool loop);
void Audio_SetNoiseGain(AudioNoise* voice, float gain, int32_t milliseconds);
