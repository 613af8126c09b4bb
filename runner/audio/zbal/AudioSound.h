// Sound assets: every playable sound of the library is an AudioSound in one of
// the context's four tables (package assets, buffer sounds, play queues,
// streams). An asset plays from a device buffer made from its PCM image, or
// through the decoder engine when it is streamed or compressed.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "runner/audio/zbal/AudioMixer.h"

struct AudioNoise;

struct AudioSound {
    std::string name;               // package name, "buffer sound: %d", or a stream's path
    GainFader gain;                 // multiplied into every voice of the asset
    std::string path;               // file of a streamed asset
    float pitch = 1.0f;             // multiplied into every voice of the asset
    double loopStart = 0.0;         // seconds
    double loopEnd = 0.0;           // seconds; 0 or less: the end of the sound
    const uint8_t* data = nullptr;  // inside the loaded group's data: a u32 byte count, then the bytes
    int32_t bufferId = 0;           // buffer sounds: the caller's byte-buffer id
    int32_t groupIndex = 0;         // position of the data within its group file
    int32_t deviceBuffer = -1;      // device-layer buffer of the decoded samples; 0 or -1: none
    bool streamed = false;          // played from a file through the decoder engine
    bool compressed = false;        // played from compressed memory through the decoder engine
    bool decodeOnLoad = false;      // compressed, decoded whole into a device buffer when prepared
    const uint8_t* compressedImage = nullptr;
    size_t compressedSize = 0;
    double duration = -1.0;         // seconds; below 0: not yet known
    int32_t sampleRate = 0;         // queues, buffer sounds and streams
    int32_t channels = 0;
    float startOffset = 0.0f;       // seconds; where new voices start
    int32_t groupId = 0;
    int32_t queueFormat = 0;        // play queues: 1 unsigned 8-bit, 2 signed 16-bit
    int32_t queueLayout = 0;        // play queues: 0 mono, 1 stereo, 2 three-dimensional
    AudioNoise* queueVoice = nullptr;  // play queues: the voice reserved for the queue
    bool isQueue = false;
    bool queueEvents = false;       // play queues: report played buffers as events
};

// What the package reader hands over to make a package asset.
struct AudioSoundInfo {
    const char* name;
    const char* path;       // or null
    int32_t type;           // below 100: streamed and compressed when above 0; 100-103 below
    float gain;
    int32_t groupId;
    int32_t groupIndex;
    float duration;         // seconds
};

constexpr int32_t kSoundTypeStreamed = 100;
constexpr int32_t kSoundTypeUncompressed = 101;
constexpr int32_t kSoundTypeCompressed = 102;
constexpr int32_t kSoundTypeDecodeOnLoad = 103;

// Whether the sound plays through the decoder engine.
inline bool AudioSound_IsCompressed(const AudioSound* sound) { return sound->streamed || sound->compressed; }
// Makes the device buffer from the asset's data (or only takes note of a
// compressed image); a failure is logged and leaves the old buffer.
void AudioSound_Prepare(AudioSound* sound);
// Deletes the device buffer when there is one.
void FreeALBuffer(AudioSound* sound);
// Decodes the whole compressed image into a new device buffer that owns its
// samples; 0 when decoding fails.
uint32_t DecodeMemoryStream(AudioSound* sound);
// Reads the duration, rate and channels of a stream or a compressed image.
void AudioSound_OpenStream(AudioSound* sound);
void AudioSound_SetLoopStart(AudioSound* sound, double seconds);
void AudioSound_SetLoopEnd(AudioSound* sound, double seconds);
double AudioSound_GetEffectiveLoopEnd(const AudioSound* sound);
// Loop points clipped with their warnings: a start into 0..the effective end,
// an end (0: the end of the sound) into the loop start..upper.
double Audio_ClipLoopStart(double seconds, double effectiveEnd);
double Audio_ClipLoopEnd(double seconds, double loopStart, double upper);
const char* Audio_GetAssetName(int32_t id);
void setGainForSoundImmediate(int32_t assetId, float gain);
